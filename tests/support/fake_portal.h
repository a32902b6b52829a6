// A desktop portal of the test's own on a private session bus: its
// FileChooser answers every OpenFile request with the answer it is given.
#pragma once

#include <memory>
#include <string>

namespace testing_support {

class FakePortal {
 public:
  // `response` 0 chooses `uri`; 1 is the user's cancel.
  FakePortal(std::string uri, unsigned response = 0);
  ~FakePortal();
  FakePortal(const FakePortal&) = delete;
  FakePortal& operator=(const FakePortal&) = delete;

  // The private bus's address, for DBUS_SESSION_BUS_ADDRESS; "" when the bus
  // or the portal could not be started (why() says why).
  const std::string& address() const;
  const std::string& why() const;
  // What the last OpenFile asked: its title and whether it asked for a folder.
  std::string title() const;
  bool askedForFolder() const;
  int requests() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace testing_support

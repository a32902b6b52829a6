// Loading the window module: beside the running program first (the build
// tree's distribution folder, the installed program's folder), then where
// the build installs it, then (in builds with tests) the build tree's
// distribution folder, for copies of the programs run from elsewhere.
#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/backend_select.h"
#include "platform/host.h"

namespace backend {
namespace {

std::vector<std::string> ModuleFolders() {
  std::vector<std::string> folders;
  if (std::string path = host::OwnExecutable(); !path.empty()) folders.push_back(path.substr(0, path.rfind('/')));
  for (const char* folder : {SCALEPAD_WINDOW_MODULE_INSTALLED, SCALEPAD_WINDOW_MODULE_BUILD})
    if (folder[0] == '/') folders.push_back(folder);
  return folders;
}

const WindowModule* Load(std::string& why) {
  for (const std::string& folder : ModuleFolders()) {
    std::string path = folder + "/" + kWindowModuleFile;
    if (access(path.c_str(), F_OK) != 0) continue;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* error = dlerror();
      why = error != nullptr ? error : path + ": cannot be loaded";
      return nullptr;
    }
    auto entry = reinterpret_cast<const WindowModule* (*)()>(dlsym(handle, kWindowModuleEntry));
    const WindowModule* module = entry != nullptr ? entry() : nullptr;
    if (module == nullptr || module->version != kWindowModuleVersion) {
      why = path + " is not this program's window module";
      return nullptr;
    }
    return module;
  }
  why = std::string(kWindowModuleFile) + " is not installed beside the program";
  return nullptr;
}

}  // namespace

const WindowModule* LoadWindowModule(std::string& why) {
  static std::string reason;
  static const WindowModule* module = Load(reason);
  why = reason;
  return module;
}

}  // namespace backend

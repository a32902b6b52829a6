// One copy of SCALEPAD per database: an exclusive lock of the folder that
// holds the database, kept for the whole run and across the loading of
// another program in this one's place (the print cycle is one holder).
// The lock is a file of ours in the user's private runtime or temporary
// folder (or in the user's state folder when another user has taken that
// folder's name), named by the database folder's device and inode: the key is the real
// folder however it is spelt, nothing lands in the user's folder, and no
// other user can take it.
#pragma once

#include <string_view>

namespace database_lock {

enum class Answer { Held, TakenByAnother, Failed };

// Takes (or confirms that this process already holds) the lock of the
// database folder with this DOS name; held until the process ends (and
// across the hand-off to the program loaded in its place). Failed when the
// name is no folder (a link included) or the user has no private folder.
Answer Claim(std::string_view dosFolder);

// Takes over the locks handed on by the program that loaded this one, so
// that they are held (and handed on again) without being asked for.
void AdoptHandedOn();
// Just before another program is started in this one's place, or as a
// child this one waits for: the locks stay open across its start and are
// named in its environment.
void HandOn();
// After that start failed, or the child ended: the locks are private again.
void KeepPrivate();

}  // namespace database_lock

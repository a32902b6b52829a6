#pragma once

// Removes the last weight or the no-weight mark (menu).
void RemoveLastEntry();

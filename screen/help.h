// The nine help pages and the Help menu's topics.
#pragma once

void FillHelpPage(int page);
void ShowHelpTopic(int item);  // Help menu item 1..7

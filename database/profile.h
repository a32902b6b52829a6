// The user's name and goal weight.
#pragma once

void FirstRunIntroduction();
void ProfileDialog();
void ChangeName();
void ChangeGoal();

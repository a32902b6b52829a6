// The nine help pages and the Help menu's topics.
#include <initializer_list>
#include <string>

#include "print/print_handoff.h"
#include "screen/help.h"
#include "screen/panels.h"

namespace {

// A bullet entry: two blanks, the bullet (code 249) and a blank.
std::string Bullet(const std::string& text) { return std::string("  ") + static_cast<char>(249) + " " + text; }

void SetPage(std::initializer_list<std::string> lines) {
  int i = 1;
  for (const std::string& line : lines) {
    if (i >= static_cast<int>(messageLines.size())) break;
    messageLines[i++] = line;
  }
}

// A spacer line has to be " " and not "", because ShowPrintableMessage takes the first empty entry
// as the end of the page and would cut off all that follows. The lines after a bullet start with
// four blanks, the width of the bullet prefix, so that the text lines up.
void FillWhyScalepad() {
  SetPage({
      "Why SCALEPAD?",
      " ",
      "     Many doctors and dieticians suggest keeping a chart of your weight",
      "while you diet.  A chart shows whether you are losing weight at a safe",
      "rate (most experts suggest no more than one or two pounds a week), and",
      "seeing your progress is a great encouragement to keep going.",
      " ",
      "     SCALEPAD keeps that chart for you, and it does a better job than a",
      "chart drawn by hand on paper:",
      " ",
      Bullet("the graphs are scaled to your own data, so even small changes"),
      "    show up clearly, whether you have 10 weights or 1000;",
      Bullet("your data does not get dirty, torn or lost the way a paper"),
      "    chart on the bathroom wall does;",
      Bullet("SCALEPAD analyses your data: for example, it works out your"),
      "    average weight loss per week over any period you choose.",
      " ",
      "     You could keep your weights in a general spreadsheet program, but",
      "SCALEPAD is far more convenient: it asks for your weight once a day",
      "when you start your computer, stores it with the date, and draws the",
      "graphs for you without any formulas, charts or macros to set up.",
      " ",
      "     A few seconds a day are all it takes to keep your chart current.",
  });
}

// Its 21 lines are just enough for the higher box position: the first empty entry is 22, and from
// 22 on ShowPrintableMessage starts the box at row 3 instead of 4. The same page is shown when the
// print program is not found, so it has to make sense without the other help pages.
void FillInstallation() {
  SetPage({
      "Installation Instructions & Suggestions:",
      " ",
      "     To install SCALEPAD for one user from Windows: in the Program",
      "Manager choose \"File\" and then \"Run\", and run the installer from the",
      "SCALEPAD program disk in drive A or B (type \"A:\\SCALEPAD INSTALL\" or",
      "\"B:\\SCALEPAD INSTALL\").",
      " ",
      "     To install SCALEPAD from DOS, put the program disk in drive A or B,",
      "change to that drive and type \"SCALEPAD INSTALL\".  To install it by",
      "hand instead, create the directory \"\\BRODMARK\\SCALEPAD\" on drive C",
      "and copy all of the files on the program disk into it.",
      " ",
      "     To have SCALEPAD ask for your weight whenever the computer is",
      "started, add these three lines to your \"AUTOEXEC.BAT\" file:",
      " ",
      "          \"cd \\BRODMARK\\SCALEPAD\"",
      "          \"SCALEPAD 0\"",
      "          \"cd \\\"",
      " ",
      "This is optional, but it makes SCALEPAD run at every start of the",
      "computer, so that you never forget to weigh yourself.",
  });
}

// The closing words "next page" point to FillWindowsMenu, so that page has to stay directly after
// this one. The three quoted batch lines are examples for the user to type; nothing here creates
// the directory or the file.
void FillMultipleUsers() {
  SetPage({
      "Installation Instructions & Suggestions for multiple users:",
      " ",
      "     Each further user of SCALEPAD gets a sub-directory of",
      "\"\\BRODMARK\\SCALEPAD\" named after the user, and a batch file named",
      "after the user that changes to drive C and to that directory and",
      "starts SCALEPAD.  For example, for a user called Mary:",
      " ",
      "  1. create the directory \"C:\\BRODMARK\\SCALEPAD\\MARY\"",
      "  2. create the batch file \"C:\\MARY.BAT\" with these three lines:",
      " ",
      "          \"C:\"",
      "          \"cd \\BRODMARK\\SCALEPAD\\MARY\"",
      "          \"\\BRODMARK\\SCALEPAD\\SCALEPAD\"",
      " ",
      "     Mary then types \"MARY\" at the DOS prompt, or picks \"MARY.BAT\"",
      "from a menu program, and SCALEPAD keeps her weights in her directory.",
      " ",
      "     To use Windows as a menu program for these batch files, see the",
      "next page.",
  });
}

// The opening refers to "the previous screen", which holds because ShowHelpTopic shows this page
// right after FillMultipleUsers. The first line is 75 characters long; with the five blanks that
// PrintMessage puts in front it takes 80 columns, so it has no room to grow on an 80-column
// printer.
void FillWindowsMenu() {
  SetPage({
      "To use Windows as a menu program for the batch files that were described on",
      "   the previous screen -",
      " ",
      "     In the Windows Program Manager, open the SCALEPAD group and choose",
      "\"File\" and then \"New\".  Select \"Program Item\" and fill in:",
      " ",
      Bullet("\"Description\": the user's name, for example \"Mary\""),
      Bullet("\"Command Line\": the full name of the batch file, for"),
      "    example \"C:\\MARY.BAT\"",
      Bullet("\"Working Directory\": leave it blank"),
      Bullet("\"Change Icon\": choose the SCALEPAD icon file in the"),
      "    directory \"C:\\BRODMARK\\SCALEPAD\"",
      " ",
      "and choose \"OK\".  A new icon for the user appears in the group, and",
      "a double click on it starts SCALEPAD with that user's weights.",
      " ",
      "     The other items of the SCALEPAD group can serve as examples:",
      "select one of them and choose \"File\" and then \"Properties\" to see",
      "how it was set up.",
      " ",
      "     Every user can have an icon of his or her own in the same group.",
  });
}

void FillNormalUse() {
  SetPage({
      "Normal use of SCALEPAD:",
      " ",
      "     For a single user SCALEPAD normally starts from \"AUTOEXEC.BAT\"",
      "every time the computer is started.  It asks for your weight only once",
      "a day; then it reads \"SCALEPAD.DTA\" in the current directory and",
      "shows the graph of all of your weights and the graph of your last 10",
      "weights.  Other users run SCALEPAD from a batch file or menu program.",
      " ",
      "     SCALEPAD can also be started with a command word:",
      " ",
      "  \"SCALEPAD M\"        the SCALEPAD menu",
      "  \"SCALEPAD G\"        the graphs, without entering a weight",
      "  \"SCALEPAD P\"        change your name and goal weight",
      "  \"SCALEPAD ?\"        this documentation",
      "  \"SCALEPAD INSTALL\"  automatic installation",
      " ",
      "     In the menus, choose an option with the mouse or by pressing the",
      "underlined first letter of a menu or button.  While a pull-down menu",
      "is open the cursor keys move the highlight, and \"Enter\" selects the",
      "highlighted option.",
      " ",
      "     Press \"F1\" in the menu for a short summary of how the menu",
      "works.",
  });
}

// Each bullet has an entry of its own. PrintMessage turns only the first bullet it finds in a line
// into an asterisk, so two bullets in one entry would leave the second as code 249 on paper.
void FillGraphOptions() {
  SetPage({
      "Graph Viewing Options:",
      " ",
      "     After you enter your weight SCALEPAD shows two graphs: all of your",
      "weights, and your last 10 weights.  To see them without entering a",
      "weight, start SCALEPAD with \"SCALEPAD G\", or start the menu with",
      "\"SCALEPAD M\" and choose \"Graphs\".",
      " ",
      "     From the \"Graphs\" menu you can graph:",
      " ",
      Bullet("your last 10, 30 or 90 weights"),
      Bullet("all of your weights"),
      Bullet("a range of dates that you choose"),
      " ",
      "     Each graph shows your average weight change per week over the",
      "graphed period, and the number of days you need to reach your goal",
      "weight if you keep losing at that rate.",
      " ",
      "     Press \"P\" while a graph is shown to print it.",
  });
}

// The choices described here match the port screen, which offers three parallel ports and two
// serial ones. The remembered choice is the driver name and port code that StorePrinterSettings
// writes to the database, and the program named in the last line is the one StartPrintProgram
// looks for before it hands over.
void FillPrinting() {
  SetPage({
      "Printing your data:",
      " ",
      "     To print a graph, press the key \"P\" while the graph is shown.",
      " ",
      "     The first time you print, SCALEPAD asks you to choose your",
      "printer driver from a list of over 500 printers, and the port the",
      "printer is connected to: a parallel or a serial port.  Most printers",
      "are on parallel port #1.  SCALEPAD remembers your choice.",
      " ",
      "     Many printers offer several resolutions.  A lower resolution is",
      "often good enough for a weight graph, and it prints much faster.",
      " ",
      "     If your printer is not in the list, look in its manual: most",
      "printers emulate one of the printers in the list, and that driver",
      "works for them too.",
      " ",
      "     For the best looking prints, export your weights from the",
      "\"Weights\" menu as a DIF, DBF (dBASE II) or CSV file, and read that",
      "file into a presentation graphics program.",
      " ",
      "     Printing needs \"CHARTOUT.EXE\" in \"C:\\BRODMARK\\SCALEPAD\".",
  });
}

// The 135 days, the deleting "0" and the backup name are fixed text, not taken from constants, so
// a change in that behaviour has to be repeated here by hand. At 19 lines the page leaves the box
// at row 4.
void FillModifying() {
  SetPage({
      "Modifying Weights Entered into the Scalepad Database:",
      " ",
      "     If you entered a wrong weight there are two ways to correct it.",
      " ",
      "     1. Remove the last weight: choose \"Weights\" and then \"Remove",
      "the last weight from your database\" in the menu, then enter today's",
      "weight again with \"Today's Weight\".  This is also the way to undo",
      "the answer that you did not weigh yourself today.",
      " ",
      "     2. Edit the table: choose \"Weights\" and then \"Edit the table of",
      "weights in your database\".  Select the day with the arrow keys and",
      "type the correct weight over the old one; typing \"0\" deletes the",
      "weight of that day.",
      " ",
      "     The table shows the last 135 days.  When you leave it, SCALEPAD",
      "keeps your old database as \"SCALEPAD.BAK\" and writes the new one.",
      " ",
      "     Both ways change only the database in the current directory;",
      "the weights on other computers stay as they are.",
  });
}

// This page names the backup "SCALEPAD.BKK", while FillModifying names "SCALEPAD.BAK" for the
// edited table; the two spellings belong to different operations, so do not make them alike. Its
// 20 lines put the first empty entry at 21, one short of the move to row 3.
void FillSynchronising() {
  SetPage({
      "Keeping your databases current on more than one computer:",
      " ",
      "     If you enter weights on two computers, for example at home and",
      "at work, the two databases get out of step: each one holds only the",
      "weights entered on that computer.",
      " ",
      "     SCALEPAD can combine the two databases into one:",
      " ",
      Bullet("copy \"SCALEPAD.DTA\" from one computer to a diskette"),
      Bullet("put the diskette into drive A or B of the other computer"),
      Bullet("start the menu, choose \"File\" and then \"synchronize your"),
      "    database with another\", and choose the drive",
      " ",
      "     SCALEPAD saves the database on the hard disk as \"SCALEPAD.BKK\",",
      "does not change the diskette, and writes a new \"SCALEPAD.DTA\" on",
      "the hard disk that holds the weights of both.",
      " ",
      "     To bring the other computer up to date as well, copy the new",
      "\"SCALEPAD.DTA\" to the diskette and from there into the SCALEPAD",
      "directory of the other computer.",
  });
}

}  // namespace

// Only fills the message lines; drawing and waiting are left to ShowPrintableMessage. A page
// outside 1 to 9 changes nothing, so whatever the lines held before would be shown.
void FillHelpPage(int page) {
  switch (page) {
    case 1: FillWhyScalepad(); break;
    // StartPrintProgram's missing-program path asks for page 2 by number, so renumbering the pages
    // must include that call.
    case 2: FillInstallation(); break;
    case 3: FillMultipleUsers(); break;
    case 4: FillWindowsMenu(); break;
    case 5: FillNormalUse(); break;
    case 6: FillGraphOptions(); break;
    case 7: FillPrinting(); break;
    case 8: FillModifying(); break;
    case 9: FillSynchronising(); break;
    default: break;
  }
}

void ShowHelpTopic(int item) {
  // Without this check item 0 would be taken as page 2, and item 8 would ask for page 10, which
  // does not exist.
  if (item < 1 || item > 7) return;
  // Help item 2 is the three installation pages; every later item shows the
  // page two numbers on.
  const int first = item == 1 ? 1 : item == 2 ? 2 : item + 2;
  // Item 1 gives page 1, item 2 gives pages 2 to 4, item 3 gives page 5 and item 7 gives page 9,
  // the last one.
  const int last = item == 2 ? 4 : first;
  for (int page = first; page <= last; ++page) {
    // Each page must be shown before the next is filled, because all of them use the same message
    // lines. ShowPrintableMessage returns no key, so the user cannot leave the three installation
    // pages early: every key goes on to the next page, and "P" prints the current one first if the
    // printer is ready.
    FillHelpPage(page);
    ShowPrintableMessage();
  }
}

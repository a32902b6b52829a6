// TEMPORARY, while the subsystems are being built side by side: weak
// definitions of every cross-subsystem routine, so that both programs link
// at each step. Each real definition replaces its weak one. This file is
// deleted once every subsystem has landed.
#include <cstdio>
#include <cstdlib>

#include "core/daily.h"
#include "core/error_handler.h"
#include "core/prompts.h"
#include "core/startup.h"
#include "core/state.h"
#include "database/database.h"
#include "database/dates.h"
#include "database/number_text.h"
#include "database/profile.h"
#include "database/remove_entry.h"
#include "database/synchronise.h"
#include "editor/table_editor.h"
#include "export/export.h"
#include "graphs/graph_engine.h"
#include "graphs/graph_screens.h"
#include "graphs/range_selector.h"
#include "graphs/statistics.h"
#include "install/install.h"
#include "print/handoff.h"
#include "screen/help.h"
#include "screen/menu.h"

// GCC and Clang attribute that lets a strong definition of the same function win at link time
// without a duplicate-symbol error. If no strong one is linked, the stub stays in place silently,
// and that shows only when something calls it.
#define WEAK __attribute__((weak))

// Reports the routine by name on stderr and ends the process with status 4. The [[noreturn]] is
// what allows the value-returning stubs below to have no return statement, since control never
// reaches their closing brace. std::exit does not unwind the stack, so destructors of the callers'
// local objects do not run.
[[noreturn]] static void Pending(const char* name) {
  std::fprintf(stderr, "SCALEPAD: %s is not built yet\n", name);
  std::exit(4);
}

// The parameter types in each stub must match the real routine exactly, because C++ linking tells
// overloads apart by them: a stub whose list differs is a separate function and is not replaced.
WEAK void StartupSequence() { Pending("StartupSequence"); }
WEAK void ContinueAtTodaysWeight() { Pending("ContinueAtTodaysWeight"); }
WEAK void DatabaseCheck() { Pending("DatabaseCheck"); }
WEAK void TitleBox() { Pending("TitleBox"); }
// DailySequence tests todayRecorded straight after this call when menuMode is set, so the real
// routine has to settle that flag before it returns.
WEAK void DailyCheck() { Pending("DailyCheck"); }
WEAK void DailyQuestion() { Pending("DailyQuestion"); }
// No weight is returned here: the callers in startup.cpp pass the global enteredWeight to
// AppendTodayRecord right after the call, so the result has to be left there.
WEAK void WeightEntry() { Pending("WeightEntry"); }
WEAK void RecordNoWeight() { Pending("RecordNoWeight"); }
// The defaults for the last three parameters stay in prompts.h alone, as C++ does not allow a
// default argument to be given again in the same scope.
WEAK std::string EditField(int, int, int, int, int, int, int, const std::string&, int) { Pending("EditField"); }
WEAK std::string ChoicePrompt(ChoiceInstance) { Pending("ChoicePrompt"); }
WEAK int FileExists(const std::string&) { Pending("FileExists"); }
WEAK void InstallErrorHandler() { Pending("InstallErrorHandler"); }
WEAK void GlobalErrorHandler(int) { Pending("GlobalErrorHandler"); }

WEAK std::string DatabaseName() { Pending("DatabaseName"); }
WEAK void OpenDatabase() { Pending("OpenDatabase"); }
WEAK void LoadDatabase() { Pending("LoadDatabase"); }
WEAK void AppendTodayRecord(float) { Pending("AppendTodayRecord"); }
WEAK void RemoveLastRecord() { Pending("RemoveLastRecord"); }
WEAK std::string ReadRecord(int) { Pending("ReadRecord"); }
WEAK void WriteRecord(int, const std::string&) { Pending("WriteRecord"); }
WEAK std::string WeightText(float) { Pending("WeightText"); }
// Takes a double, so the int record numbers from AppendTodayRecord and the float weight from
// WeightText both convert to it without overloads of their own.
WEAK std::string NumberText(double) { Pending("NumberText"); }
WEAK std::string PlainNumberText(double) { Pending("PlainNumberText"); }
WEAK double ParseNumber(std::string_view) { Pending("ParseNumber"); }
WEAK std::string Trim(std::string_view) { Pending("Trim"); }
WEAK float date2number(const std::string&) { Pending("date2number"); }
WEAK std::string nextdatedown(const std::string&) { Pending("nextdatedown"); }
WEAK std::string TodayText() { Pending("TodayText"); }
WEAK void FirstRunIntroduction() { Pending("FirstRunIntroduction"); }
WEAK void ProfileDialog() { Pending("ProfileDialog"); }
WEAK void ChangeName() { Pending("ChangeName"); }
WEAK void ChangeGoal() { Pending("ChangeGoal"); }
WEAK void RemoveLastEntry() { Pending("RemoveLastEntry"); }
WEAK void SynchroniseDatabases() { Pending("SynchroniseDatabases"); }

WEAK void SetUpGraphScreen() { Pending("SetUpGraphScreen"); }
WEAK void DrawPlotFrame() { Pending("DrawPlotFrame"); }
WEAK void ScaleAndLabel() { Pending("ScaleAndLabel"); }
WEAK void DrawAxisCaption() { Pending("DrawAxisCaption"); }
WEAK void PlotWeights() { Pending("PlotWeights"); }
WEAK float GraphX(int) { Pending("GraphX"); }
WEAK float GraphY(float) { Pending("GraphY"); }
// The callers in startup.cpp come here only with at least two records: GraphMode turns away
// logical ends 3 and 4, the others test recordCount.
WEAK void ShowDailyGraphs() { Pending("ShowDailyGraphs"); }
WEAK void ShowGraph() { Pending("ShowGraph"); }
WEAK void ShowLastWeights(int) { Pending("ShowLastWeights"); }
WEAK void ShowAllWeights() { Pending("ShowAllWeights"); }
WEAK void ShowSelectedRange() { Pending("ShowSelectedRange"); }
WEAK void ShowSampleGraph() { Pending("ShowSampleGraph"); }
WEAK void ShowGraphKeys() { Pending("ShowGraphKeys"); }
WEAK std::string ShortDate(int) { Pending("ShortDate"); }
WEAK void DrawTrendAndStatistics(int) { Pending("DrawTrendAndStatistics"); }
WEAK void FitTrend() { Pending("FitTrend"); }
WEAK void DrawTrendLine() { Pending("DrawTrendLine"); }
WEAK void ShowWeightChange() { Pending("ShowWeightChange"); }
WEAK void SelectRange() { Pending("SelectRange"); }

// FirstRun is [[noreturn]] and has this call as its last statement, so MenuStart must not return;
// the stub meets that by ending the process.
WEAK void MenuStart() { Pending("MenuStart"); }
WEAK void MenuRefresh() { Pending("MenuRefresh"); }
WEAK void RunMenuEngine() { Pending("RunMenuEngine"); }
WEAK void ShowMenuIntro() { Pending("ShowMenuIntro"); }
WEAK void ExitProgram() { Pending("ExitProgram"); }
WEAK void FillHelpPage(int) { Pending("FillHelpPage"); }
WEAK void ShowHelpTopic(int) { Pending("ShowHelpTopic"); }
WEAK void EditWeightTable(int, int, int, int) { Pending("EditWeightTable"); }
WEAK void ExportWeights() { Pending("ExportWeights"); }
WEAK void WriteDifFile() { Pending("WriteDifFile"); }
WEAK void WriteDbfFile() { Pending("WriteDbfFile"); }
WEAK void WriteCsvFile() { Pending("WriteCsvFile"); }
WEAK void StartPrintProgram() { Pending("StartPrintProgram"); }
WEAK bool WaitForPrinter() { Pending("WaitForPrinter"); }
WEAK void ShowPrinterNotReady() { Pending("ShowPrinterNotReady"); }
WEAK void ShowPrintableMessage() { Pending("ShowPrintableMessage"); }
WEAK void PrintMessage() { Pending("PrintMessage"); }
WEAK void SelfInstall() { Pending("SelfInstall"); }
WEAK int CopyFile(const std::string&, const std::string&, int, int, int, int, int, int, int, int) { Pending("CopyFile"); }
WEAK int TryChangeDirectory(const std::string&) { Pending("TryChangeDirectory"); }
WEAK void OfferAutoexecChange() { Pending("OfferAutoexecChange"); }

/*
 * Defines the printable lines that ShowPrintableMessage fills and PrintMessage prints.
 */
#include "print/print_handoff.h"

std::array<std::string, 26> printableLines;

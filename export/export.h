// Export of the weight table as DIF, dBASE II and CSV.
#pragma once

void ExportWeights();
void WriteDifFile();
void WriteDbfFile();
void WriteCsvFile();

#pragma once

// Merges the database on a diskette into the local one (menu).
void SynchroniseDatabases();

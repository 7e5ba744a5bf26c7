/* Resource numbers shared by the programs' resource scripts and their C++ code (LoadIcon). */
#pragma once

/* The program's icon; the lowest number, so Explorer shows it for the .exe. */
#define TOLVANE_ICON_ID 1

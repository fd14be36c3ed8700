// Resource identifiers that belong to the framework; included by resource scripts and by C++.
#pragma once

#define AFX_IDP_FAILED_TO_LAUNCH_HELP 0xF107

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

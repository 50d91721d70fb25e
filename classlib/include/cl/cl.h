#pragma once
// Everything of the class library in one include.
#include <windows.h>

#include "cl/application.h"
#include "cl/bitmap.h"
#include "cl/canvas.h"
#include "cl/controls.h"
#include "cl/dialogs.h"
#include "cl/form.h"
#include "cl/gdicanvas.h"
#include "cl/menu.h"
#include "cl/registry.h"
#include "cl/window.h"

// The program's tests: most include the App record and its fixtures, whose headers take a
// file several seconds to parse; precompiled once for all of them.
#pragma once

#include "app.h"

#include "app/notes/documents/note_tabs.h"
#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"
#include "app/tests/app_fixture.h"
#include "app/tests/app_test_util.h"

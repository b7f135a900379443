#pragma once

// Design steps as text, one per line (the console's --run file and the
// demo's templates): what a user does with the mouse and menus, named.
//
//   select NAME…     the selection becomes these objects
//   add NAME…        they join the selection
//   selectall
//   move DX DY       the selection moves on the page (across bars too)
//   cut | copy | paste | delete | undo | front | back
//   band BAND HEIGHT a band's height (header, detail, header.1, …)
//   modify COMMAND   one modify command as one step
//
// Blank lines and lines starting with # are skipped.

#include "designer/model/document.h"

namespace designer {

// Runs the script on the document; false at the first line that fails,
// with the line number and why in *error. Pasted names that are taken get
// numbers counting up from 1.
bool runScript(Document& document, const QString& script, QString* error);

} // namespace designer

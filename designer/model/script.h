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
//   place KIND BAND X Y [TEXT]  a new object of a create item at X and Y
//                    of a band (a text, a button or a group box shows
//                    TEXT, a computed field takes it as its expression,
//                    a picture as its file)
//   columns BAND X Y NAME…      data columns of the table in a row there
//   group add NAME…  a group level by these columns, innermost
//   group delete N   group level N with its objects
//   property NAME PATH VALUE    one property as the property window sets
//                    it (NAME: an object, a bar sz__band…, rizazarori;
//                    PATH: a form column, a grid row, by (NAME…) or
//                    sort (NAME:A or NAME:D …))
//
// Blank lines and lines starting with # are skipped.

#include "designer/model/document.h"

namespace designer {

// Runs the script on the document; false at the first line that fails,
// with the line number and why in *error. Pasted names that are taken get
// numbers counting up from 1.
bool runScript(Document& document, const QString& script, QString* error);

} // namespace designer

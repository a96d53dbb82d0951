// UserComments: the storing of a grid cell's comment in the study database's table UserComments.
#pragma once
#include <QString>

namespace vorn::db {
class Database;
}

namespace vorn {

// Field sizes of UserComments.
inline constexpr int kFldNameSize = 20;
inline constexpr int kFldValueSize = 50;

struct CommentStore {
    bool stored = false;
    bool shortened = false; // the header or the cell text was cut to the field's size
};

// Adds one UserComments row: now, the column header, the cell's text and the comment. A header or cell text
// longer than its field is cut to the field's size (and reported in the result). Throws vb::VbError.
CommentStore storeUserComment(db::Database &db, const QString &fldName, const QString &fldValue,
                              const QString &comment);

} // namespace vorn

// UserComments: one row per stored comment.
#include "util/UserComments.h"
#include "platform/db/Database.h"
#include "platform/value/Runtime.h"

namespace vorn {

CommentStore storeUserComment(db::Database &db, const QString &fldName, const QString &fldValue, const QString &comment)
{
    CommentStore r;
    const QString name = fldName.left(kFldNameSize);
    const QString value = fldValue.left(kFldValueSize);
    r.shortened = name.size() < fldName.size() || value.size() < fldValue.size();
    db::Recordset rs = db.openRecordset(QStringLiteral("UserComments"));
    rs.addNew();
    rs.setValue(QStringLiteral("Cmt_Dt_tm"), vb::Now());
    // Empty texts are stored as Null: the text fields refuse the empty text.
    rs.setValue(QStringLiteral("FldName"), name.isEmpty() ? vb::Variant::null() : vb::Variant(name));
    rs.setValue(QStringLiteral("FldValue"), value.isEmpty() ? vb::Variant::null() : vb::Variant(value));
    rs.setValue(QStringLiteral("Comment"), vb::Variant(comment));
    rs.update();
    r.stored = true;
    return r;
}

} // namespace vorn

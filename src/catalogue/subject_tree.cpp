#include "catalogue/subject_tree.h"

#include "app/frm_main.h"

namespace lrv {

void SubjectTree::Create_Folders() {}
void SubjectTree::Get_Subjects() {}
void SubjectTree::Get_vSubjects() {}
void SubjectTree::Refresh_Subjects() {}
QString SubjectTree::Proper_Title(const QString& name) {
    return name;
}
QString SubjectTree::Tag_Item(short element, short nodeIndex) {
    (void)element;
    (void)nodeIndex;
    return QString();
}

}  // namespace lrv

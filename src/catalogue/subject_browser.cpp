#include "catalogue/subject_browser.h"

#include "app/frm_main.h"

namespace lrv {

SubjectBrowser::SubjectBrowser(FrmMain& window) : m_window(window) {}

}  // namespace lrv

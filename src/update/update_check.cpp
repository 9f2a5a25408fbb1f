#include "update/update_check.h"

namespace lrv {

bool Check_For_Update() {
    return false;
}

}  // namespace lrv

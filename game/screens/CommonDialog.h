#pragma once

#include "game/screens/DialogBase.h"

namespace tovira {

/// A plain dialog: a message with a select and a close button.
class CommonDialog : public DialogBase {};

}  // namespace tovira

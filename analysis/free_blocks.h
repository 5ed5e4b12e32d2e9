#pragma once

#include "core/image.h"
#include "core/session.h"

namespace tonvale {

// Looks for runs of more than FreeLen erased bytes (0xFF) anywhere in the image, probing every (FreeLen + 1)-th
// byte, and logs each as ";start-end ;length b". The image's last byte is never counted.
void SearchFreeBlocks(const Image& image, Session& session);

}  // namespace tonvale

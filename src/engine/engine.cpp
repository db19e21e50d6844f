// Engine lifetime: what the engine holds when it goes away (the current archive, the archive comment).
#include "engine/engine.h"

namespace csk {

Engine::~Engine() {
  CloseArchive();
  ReleaseArchiveComment();
}

void Engine::ReleaseArchiveComment() {
  memory.Release(archiveComment);
  archiveComment = nullptr;
  archiveCommentLength = 0;
}

}  // namespace csk

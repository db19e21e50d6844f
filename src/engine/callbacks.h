// The engine's call-backs: seven slots through which an operation asks its caller (extract this member?
// replace it? a comment for it?), announces members, reports progress and outcomes. An empty slot is
// skipped; the engine never clears a slot itself. Central fields are the 42 stored bytes of the member.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/zip_format.h"

namespace csk {

// (central fields, output path) -> extract it?
using ExtractQueryFn = std::function<bool(const CentralFields& member, const std::string& outPath)>;
// (method code, name or output path): a member is about to be processed.
using BeforeMemberFn = std::function<void(uint8_t code, const std::string& name)>;
// (central fields, output path, result) -> go on with the run?
using AfterExtractFn = std::function<bool(const CentralFields& member, const std::string& outPath, uint16_t error)>;
// (bytes done, bytes total) -> go on?
using ProgressFn = std::function<bool(uint64_t done, uint64_t total)>;
// (path, replacement path to fill in, central fields the call-back may restamp) -> take the file?
using ReplaceQueryFn =
    std::function<bool(const std::string& path, std::string& replacement, CentralFields& member)>;
// (central fields, name, result) -> go on?
using AfterMemberFn = std::function<bool(const CentralFields& member, const std::string& name, uint16_t error)>;
// (central fields, name, comment block, comment length) -> use the returned block? A returned block
// must come from the engine's EngineMemory; the engine owns it afterwards.
using MemberCommentFn = std::function<bool(const CentralFields& member, const std::string& name,
                                           uint8_t*& comment, uint16_t& length)>;

struct EngineCallbacks {
  ExtractQueryFn extractQuery;
  BeforeMemberFn beforeMember;
  AfterExtractFn afterExtract;
  ProgressFn progress;
  ReplaceQueryFn replaceQuery;
  AfterMemberFn afterMember;
  MemberCommentFn memberComment;
};

}  // namespace csk

#pragma once

#include <cstdint>
#include <vector>

using SystemSoundID = uint32_t;

// Plays one of the system's short sounds (1007 is the message tone). The call never blocks; every call is
// recorded so tests can read what would have been heard. This build has no sound files of its own, so
// nothing is heard: the record is the whole effect.
void AudioServicesPlaySystemSound(SystemSoundID soundId);

namespace tarvel::device {
std::vector<SystemSoundID> playedSystemSounds();
void clearPlayedSystemSounds();
} // namespace tarvel::device

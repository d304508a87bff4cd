/*
 * Answers system sound requests by logging them and noting their ids, in call order and repeats
 * included, in a mutex-guarded list that can be read back or cleared.
 */
#include "Platform/Device/AudioServices.h"

#include "Platform/Foundation/Log.h"

#include <mutex>
#include <string>

namespace {
std::mutex gMutex;
std::vector<SystemSoundID> gPlayed;
} // namespace

void AudioServicesPlaySystemSound(SystemSoundID soundId) {
    {
        std::lock_guard lock(gMutex);
        gPlayed.push_back(soundId);
    }
    tarvel::log::debug("AudioServices: system sound " + std::to_string(soundId));
}

namespace tarvel::device {

std::vector<SystemSoundID> playedSystemSounds() {
    std::lock_guard lock(gMutex);
    // The copy is made under the lock, so later calls do not change what the caller holds.
    return gPlayed;
}

void clearPlayedSystemSounds() {
    std::lock_guard lock(gMutex);
    gPlayed.clear();
}

} // namespace tarvel::device

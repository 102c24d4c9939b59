// AudioManager: the class-wide sound requests.
#include "audio/AudioManager.h"

bool AudioManager::moved = false;
bool AudioManager::failed = false;
bool AudioManager::levelup = false;
bool AudioManager::errorPlay = false;
bool AudioManager::characterPick = false;

void AudioManager::ResetClassState() {
    moved = failed = levelup = errorPlay = characterPick = false;
}

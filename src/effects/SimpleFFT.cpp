// SimpleFFT: the spectrum sampler behind the music-driven mesh deformation.
#include "effects/SimpleFFT.h"

#include <algorithm>

#include "effects/MeshDeformer.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/sound/SoundPlayer.h"

SimpleFFT::SimpleFFT(const SimpleFFT& other) : Behaviour(other), audioSource(other.audioSource) {}

void SimpleFFT::Start() {
    m_spectrum = std::make_shared<std::vector<float>>(m_samples, 0.0f);
    if (!audioSource) audioSource = object().GetBehaviour<sound::SoundPlayer>();
    if (!audioSource) {
        SetEnabled(false);
        logging::Warning("SimpleFFT on '" + object().name +
                         "': no sound player is set and none is attached to the scene object.\n"
                         "Music or sound will not be used for the mesh deformation.");
        return;
    }
    deformer = object().GetBehaviour<MeshDeformer>();
}

void SimpleFFT::Update() {
    if (!audioSource || !m_spectrum) return;
    if (engine().input.GetKeyDown("space")) {
        // A stopped source stays stopped: where the game is silent, the key starts nothing.
        if (audioSource->isPlaying())
            audioSource->Pause();
        else
            audioSource->UnPause();
    }
    // The spectrum of silence is all zeros: no need to compute it every frame of a run.
    if (audioSource->OutputSilentFor(analyser_.fftSize())) {
        std::fill(m_spectrum->begin(), m_spectrum->end(), 0.0f);
        return;
    }
    audioSource->GetOutputData(output_);
    analyser_.Compute(output_, *m_spectrum);
}

void SimpleFFT::ReferencesOf(scene::References& refs) {
    refs(audioSource);
    refs(deformer);
}

#include "battle/view/battle_sound.h"

#include <gtest/gtest.h>

#include <climits>

#include "battle/ground/terrain.h"
#include "battle/view/battle_camera.h"
#include "tests/framework/sound_fixture.h"
#include "tools/kit/files/wav_writer.h"

namespace {

BattleCamera framed(int zoom, int32_t focusX = 0, int32_t focusZ = 0, uint16_t yaw = 0) {
    static const Terrain terrain;
    BattleCamera c;
    c.init(focusX, focusZ, yaw, BattleCamera::StartPitch, zoom);
    c.frameTerrain(terrain);
    return c;
}

TEST(BattleSound, VolumeFallsWithDistanceAndPanFollowsTheSide) {
    // At zoom 0 the window is 960 wide: half is 480. Positions in battle units.
    constexpr int32_t H = 480 * 64;
    const struct {
        int zoom;
        int32_t x, z;
        int volume, pan;
    } cases[] = {
        {0, 0, 0, 64, 0},               // at the focus, centred
        {0, 0, -2 * H, 32, 0},          // twice the half-width ahead (north): half volume
        {0, 0, 2 * H, 32, 0},           // as far behind
        {0, -10 * H, 0, 6, -63},        // far to the left (west)
        {0, 10 * H, 0, 6, 63},
        {0, H / 2, 0, 64, 31},          // inside the window: full volume, panned by the side
        {2, 0, 0, 51, 0},               // 80 per cent
        // Zoom 4, the same geometry on its 15360-wide window: 60 per cent of zoom 0's.
        {4, 0, 0, 38, 0},
        {4, 0, -16 * H * 2, 19, 0},
        {4, -16 * H * 10, 0, 3, -63},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " at " << c.x << ", " << c.z);
        const BattleSoundLevel level = battleSoundLevel(framed(c.zoom), c.x, c.z);
        EXPECT_EQ(level.volume, c.volume);
        EXPECT_EQ(level.pan, c.pan);
    }
}

TEST(BattleSound, FarFocusesAndUnframedCamerasNeitherOverflowNorDivideByZero) {
    // A focus scrolled far off the field: 64-bit differences, and a sound that far is silent.
    BattleSoundLevel level = battleSoundLevel(framed(4, INT32_MAX, INT32_MIN), INT32_MIN, INT32_MAX);
    EXPECT_EQ(level.volume, 0);
    EXPECT_EQ(level.pan, -63);
    level = battleSoundLevel(framed(4, INT32_MIN, 0), INT32_MAX, 0);
    EXPECT_EQ(level.pan, 63);
    BattleCamera unframed;
    unframed.init(0, 0, 0, BattleCamera::StartPitch, 0);
    level = battleSoundLevel(unframed, 64 * 100, 0);
    EXPECT_EQ(level.pan, 63);
    EXPECT_EQ(level.volume, 0);
}

class BattleSoundPlay : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        std::filesystem::create_directories("sounds");
        // A tenth of a second of a steady tone for each effect.
        std::vector<uint8_t> tone(1103);
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = i % 16 < 8 ? 40 : 216;
        for (const char* name : {"cannon", "shotgun", "melee"})
            write(std::string("sounds/") + name + ".wav", kit::writeWav8(11025, tone));
    }
};

TEST_F(BattleSoundPlay, EffectsPlayAtTheirVolumeAndPan) {
    startMixerCard(22050);
    EffectPlayer effects(battleEffectNames);
    const BattleCamera camera = framed(0);
    playBattleSound(effects, camera, battleeffect::Shotgun, -10 * 480 * 64, 0, 5);
    const KitVoice& voice = kitMixer().voice(EffectFirstChannel + 0);
    EXPECT_TRUE(voice.playing);
    EXPECT_EQ(voice.volume, 6);
    EXPECT_EQ(voice.pan, -63);
    playBattleSound(effects, camera, battleeffect::Melee, 0, 0, 5);
    EXPECT_EQ(kitMixer().voice(EffectFirstChannel + 1).volume, 64);
    EXPECT_EQ(kitMixer().voice(EffectFirstChannel + 1).pan, 0);
    // Too far to be heard: no voice is taken.
    playBattleSound(effects, framed(0, INT32_MAX, 0), battleeffect::Cannon, INT32_MIN, 0, 5);
    EXPECT_FALSE(kitMixer().voice(EffectFirstChannel + 2).playing);
    EXPECT_EQ(effects.entryForId(battleeffect::Cannon), nullptr);
}

TEST_F(BattleSoundPlay, AShotFarToTheLeftIsHeardOnTheLeft) {
    startMixerCard(22050);
    EffectPlayer effects(battleEffectNames);
    playBattleSound(effects, framed(0, 0, 0, 0x8000), battleeffect::Cannon, 3 * 480 * 64, 0, 5);   // east, facing south
    platform::advanceVirtualTime(250000);
    const std::vector<int16_t> out = platform::takeCapturedAudio();
    // Pan -63 of 64: all but a trace on the left.
    EXPECT_GT(energy(out, 0), 0);
    EXPECT_GT(energy(out, 0), 100 * energy(out, 1));
}

} // namespace

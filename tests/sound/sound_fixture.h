#pragma once
// What the sound channels stand on, set up for one test and put back after it:
// a scratch program folder for the file manager (the categories "data",
// "music" and "voice" are its folders), an empty "config.ini" store and the
// sound-effect table.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/FileManager.h"
#include "core/Globals.h"
#include "core/TextProperty.h"
#include "platform/audio/RecordingEngine.h"
#include "sound/MusicLib.h"
#include "support/file_bytes.h"
#include "support/scoped_global.h"
#include "support/scratch_dir.h"

class SoundWorld : public testing::Test {
protected:
    void SetUp() override {
        m_oldBase = g_fileManager.getBaseDir();
        g_fileManager.setBaseDir(dir.path().string());
        g_fileManager.clearCache();
        config = std::make_unique<TextProperty>();
        g_config = config.get();
    }

    void TearDown() override {
        // Tests that put a category into an archive; back to its folder.
        for (const char* category : {"music", "voice"}) {
            g_fileManager.addCategory(category, category, false, false, true);
        }
        g_fileManager.setBaseDir(m_oldBase);
        g_fileManager.clearCache();
    }

    void write(const std::string& relative, const std::string& bytes) {
        testsupport::writeBytes(dir.path() / relative, testsupport::Bytes(bytes.begin(), bytes.end()));
    }

    // A channel table: bgm, two effect slots, "voice", two characters; the rows
    // that do not count: a comment, a duplicate key and a row of five columns.
    void writeChannels() {
        write("data/voice.csv",
              "#name,key,heard,volume,sample,mute,battle\n"
              "BGM,bgm,0,70,,1,0\n"
              "SE,se,0,80,,1,0\n"
              "SE2,se2,0,60,,1,0\n"
              "Voice,voice,0,90,,1,0\n"
              "Rin,rinsya,2001,100,r_sample,1,1\n"
              "Kae,kaede,2002,50,k_sample,1,1\n"
              "Again,rinsya,0,10,,1,1\n"
              "Short,short,0,40,\n");
    }

    // A MusicLib over a recording engine (kept in engine).
    std::unique_ptr<MusicLib> makeMusicLib() {
        auto recording = std::make_unique<audio::RecordingEngine>();
        engine = recording.get();
        return std::make_unique<MusicLib>(std::move(recording));
    }

    testsupport::ScratchDir dir;
    std::unique_ptr<TextProperty> config;
    audio::RecordingEngine* engine = nullptr;

private:
    std::string m_oldBase;
    testsupport::ScopedGlobal<TextProperty> m_configScope{g_config};
    testsupport::ScopedGlobal<TextProperty> m_soundTableScope{g_soundTable};
    testsupport::ScopedGlobal<MusicLib> m_musicLibScope{g_musicLib};
};

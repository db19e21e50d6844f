// The writer with compression workers: archives of small members are byte for byte those of one thread,
// whatever the number of workers; a large member deflated in pieces is one valid stream that outside
// readers accept, hardly larger than one thread's; the call-backs come in the same order on the caller's
// thread; and a cancel in the middle of a run with workers rolls it back.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <thread>

#include "support/outside_tools.h"
#include "writer_fixture.h"

namespace csk::test {
namespace {

class ParallelWriter : public WriterTest {
 protected:
  // Small files of every kind the methods treat apart: text, random bytes (stored), runs, empty, one byte;
  // with nearly, also one just below the size from which members are cut into pieces. (Implode keeps the
  // matches of a source above 14336 bytes in a work file in the current directory, which test processes
  // running side by side would share: its corpus stays below that.)
  std::vector<std::string> SmallCorpus(bool nearly = true, size_t largest = 60000) {
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i) {
      std::string n = std::to_string(i);
      files.push_back(Source("SRC/TEXT" + n + ".TXT", SampleText(std::min<size_t>(3000 + 4919 * i, largest), i)));
      files.push_back(Source("SRC/RAND" + n + ".BIN", RandomBytes(std::min<size_t>(1000 + 2099 * i, largest), 100 + i)));
    }
    files.push_back(Source("SRC/EMPTY.TXT", {}));
    files.push_back(Source("SRC/ONE.TXT", ToBytes("x")));
    files.push_back(Source("SRC/RUNS.DAT", Bytes(largest, 'z')));
    if (nearly) {
      Bytes near;
      Bytes text = SampleText(100000, 77);
      while (near.size() < (4u << 20) - 1) near.insert(near.end(), text.begin(), text.end());
      near.resize((4u << 20) - 1);
      files.push_back(Source("SRC/NEARLY.TXT", near));
    }
    return files;
  }
  // Text with stretches of random bytes: compressible, but not evenly.
  static Bytes MixedText(size_t n) {
    Bytes out;
    for (uint32_t seed = 1; out.size() < n; ++seed) {
      Bytes part = seed % 5 == 0 ? RandomBytes(20000, seed) : SampleText(150000, seed);
      out.insert(out.end(), part.begin(), part.end());
    }
    out.resize(n);
    return out;
  }
  // unzip -t, 7zz t and Python's zipfile, as far as they are installed, accept the archive; what zipfile read.
  static ZipfileRead ExpectOutsideReadersAccept(const std::filesystem::path& archive) {
    if (HaveTool("unzip")) {
      EXPECT_EQ(UnzipTest(archive), "");
    }
    if (HaveTool("7zz")) {
      EXPECT_EQ(SevenZipTest(archive), "");
    }
    ZipfileRead read;
    if (HaveTool("python3")) {
      read = ReadWithZipfile(archive);
      EXPECT_EQ(read.error, "");
    }
    return read;
  }
  uint16_t ZipWith(int workers, const std::string& archive, const std::vector<std::string>& files,
                   MethodPreference preference = MethodPreference::kDeflate, int level = 5, bool optimal = false) {
    engine_.SetCompressionWorkers(workers);
    engine_.SetOptimalDeflate(optimal);
    uint16_t result = Zip(archive, files, preference, level);
    engine_.SetCompressionWorkers(1);
    engine_.SetOptimalDeflate(false);
    return result;
  }
};

TEST_F(ParallelWriter, SmallMembersGetTheSameBytesForEveryNumberOfWorkers) {
  struct Method {
    MethodPreference preference;
    int level;
    std::vector<std::string> files;
  } methods[] = {{MethodPreference::kDeflate, 6, SmallCorpus()},
                 {MethodPreference::kDeflate, 1, SmallCorpus(false)},
                 {MethodPreference::kDeflate, 9, SmallCorpus(false)},
                 {MethodPreference::kShrink, 5, SmallCorpus(false)},
                 {MethodPreference::kImplode, 5, SmallCorpus(false, 14336)}};
  int run = 0;
  for (const Method& m : methods) {
    Bytes oneThread;
    for (int workers : {1, 2, 7, 16}) {
      SCOPED_TRACE(testing::Message() << "method " << int(m.preference) << " level " << m.level << ", "
                                      << workers << " workers");
      std::string archive = "T:\\R" + std::to_string(++run) + ".ZIP";
      ASSERT_EQ(ZipWith(workers, archive, m.files, m.preference, m.level), 0);
      Bytes bytes = ReadFile(Host("R" + std::to_string(run) + ".ZIP"));
      if (workers == 1) {
        oneThread = bytes;
        EXPECT_EQ(Extract(archive).size(), m.files.size());
      } else {
        EXPECT_TRUE(bytes == oneThread) << "the archive differs from one thread's";
      }
    }
  }
}

// The thorough compressor cuts members of a megabyte or more into pieces whatever the number of workers:
// every member, large ones too, comes out the same.
TEST_F(ParallelWriter, TheThoroughCompressorGivesTheSameBytesForEveryNumberOfWorkers) {
  std::vector<std::string> files = SmallCorpus(false);
  Bytes large = MixedText(3u << 20);
  files.push_back(Source("SRC/LARGE.TXT", large));
  files.push_back(Source("SRC/NOISE.BIN", RandomBytes(1500000, 5)));
  files.push_back(Source("SRC/AFTER.TXT", SampleText(30000, 6)));
  int run = 0;
  for (int level : {4, 9}) {
    Bytes oneThread;
    for (int workers : {1, 2, 7, 16}) {
      SCOPED_TRACE(testing::Message() << "level " << level << ", " << workers << " workers");
      std::string archive = "T:\\O" + std::to_string(++run) + ".ZIP";
      ASSERT_EQ(ZipWith(workers, archive, files, MethodPreference::kDeflate, level, true), 0);
      Bytes bytes = ReadFile(Host("O" + std::to_string(run) + ".ZIP"));
      if (workers == 1) {
        oneThread = bytes;
        auto extracted = Extract(archive);
        EXPECT_EQ(extracted.size(), files.size());
        EXPECT_TRUE(extracted["LARGE.TXT"] == large);
        auto members = Members(archive);
        ASSERT_EQ(members.size(), files.size());
        EXPECT_EQ(members[members.size() - 2].central.Method(), kMethodStored);  // the noise did not shrink
      } else {
        EXPECT_TRUE(bytes == oneThread) << "the archive differs from one thread's";
      }
    }
  }
  ExpectOutsideReadersAccept(Host("O8.ZIP"));
}

// Pieces handed to the workers ahead of their member's turn are only a guess: a call-back that changes the
// level, or the method, when the member comes gets what one thread gives.
TEST_F(ParallelWriter, PiecesMadeAheadGiveWayToSettingsChangedAtTheirTurn) {
  std::vector<std::string> files = {Source("SET/A.TXT", SampleText(30000, 1)),
                                    Source("SET/B.TXT", MixedText(1500000)),
                                    Source("SET/C.TXT", MixedText(1300000)),
                                    Source("SET/D.TXT", SampleText(40000, 2))};
  struct Change {
    const char* name;
    bool optimal;
    size_t large;  // bytes of B.TXT and C.TXT (the thorough compressor cuts from 1 MiB, the lazy one from 4)
    std::function<void(Engine&, const std::string&)> at;
  } changes[] = {
      {"level 9 -> 2 at B, thorough", true, 0,
       [](Engine& e, const std::string& name) { if (name == "B.TXT") e.SetDeflateLevel(2); }},
      {"stored from C on, thorough", true, 0,
       [](Engine& e, const std::string& name) { if (name == "C.TXT") e.SetMethodPreference(MethodPreference::kStore); }},
      {"level 9 -> 2 at B, lazy", false, 4500000,
       [](Engine& e, const std::string& name) { if (name == "B.TXT") e.SetDeflateLevel(2); }},
  };
  int run = 0;
  for (const Change& c : changes) {
    if (c.large != 0) {
      files[1] = Source("SET/B.TXT", MixedText(c.large));
      files[2] = Source("SET/C.TXT", MixedText(c.large + 100000));
    }
    Bytes oneThread;
    for (int workers : {1, 8}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << workers << " workers");
      engine_.SetBeforeMember([&](uint8_t, const std::string& name) { c.at(engine_, name); });
      std::string archive = "T:\\S" + std::to_string(++run) + ".ZIP";
      ASSERT_EQ(ZipWith(workers, archive, files, MethodPreference::kDeflate, 9, c.optimal), 0);
      engine_.ClearCallbacks();
      Bytes bytes = ReadFile(Host("S" + std::to_string(run) + ".ZIP"));
      auto members = Members(archive);
      ASSERT_EQ(members.size(), files.size());
      EXPECT_EQ(Extract(archive).size(), files.size());
      if (workers == 1) {
        oneThread = bytes;
      } else if (c.optimal) {
        EXPECT_TRUE(bytes == oneThread) << "the archive differs from one thread's";
      } else {
        // The lazy matcher cuts a large member into pieces only with workers: the same methods and CRCs.
        auto alone = Members("T:\\S" + std::to_string(run - 1) + ".ZIP");
        for (size_t i = 0; i < members.size(); ++i) {
          EXPECT_EQ(members[i].central.Method(), alone[i].central.Method());
          EXPECT_EQ(members[i].central.Crc(), alone[i].central.Crc());
        }
      }
    }
  }
}

TEST_F(ParallelWriter, LargeMemberInPiecesIsOneStreamThatReadersAccept) {
  Bytes data = MixedText(9u << 20);
  std::vector<std::string> files = {Source("BIG/MIXED.TXT", data), Source("BIG/SMALL.TXT", SampleText(5000, 3)),
                                    Source("BIG/RANDOM.BIN", RandomBytes(5u << 20, 9))};
  ASSERT_EQ(ZipWith(1, "T:\\ONE.ZIP", files), 0);
  ASSERT_EQ(ZipWith(8, "T:\\EIGHT.ZIP", files), 0);
  auto one = Members("T:\\ONE.ZIP");
  auto eight = Members("T:\\EIGHT.ZIP");
  ASSERT_EQ(one.size(), 3u);
  ASSERT_EQ(eight.size(), 3u);
  // The large text member: deflated, its size within half a percent of one thread's, the same CRC-32.
  EXPECT_EQ(eight[0].central.Method(), kMethodDeflated);
  EXPECT_EQ(eight[0].central.Crc(), one[0].central.Crc());
  double ratio = static_cast<double>(eight[0].central.CompressedSize()) / one[0].central.CompressedSize();
  EXPECT_LT(ratio, 1.005);
  EXPECT_GT(ratio, 0.995);
  // Random bytes do not shrink in pieces either: stored, as by one thread.
  EXPECT_EQ(eight[2].central.Method(), kMethodStored);
  EXPECT_EQ(eight[2].central.CompressedSize(), 5u << 20);
  auto extracted = Extract("T:\\EIGHT.ZIP");
  EXPECT_TRUE(extracted["MIXED.TXT"] == data);

  ZipfileRead read = ExpectOutsideReadersAccept(Host("EIGHT.ZIP"));
  if (HaveTool("python3")) {
    ASSERT_EQ(read.members.size(), 3u);
    EXPECT_TRUE(read.members[0].second == data);
  }
}

// Every call-back of a run as a line; a Progress value heard again (a repeat while the caller waits for a
// worker) is one line.
class CallbackRecorder {
 public:
  explicit CallbackRecorder(Engine& engine) {
    engine.SetBeforeMember([this](uint8_t code, const std::string& name) {
      Add("before " + std::to_string(code) + " " + name);
    });
    engine.SetProgress([this](uint64_t done, uint64_t total) {
      Add("progress " + std::to_string(done) + "/" + std::to_string(total));
      return true;
    });
    engine.SetReplaceQuery([this](const std::string& path, std::string&, CentralFields&) {
      Add("query " + path);
      return path.find("SKIP") == std::string::npos;
    });
    engine.SetAfterMember([this](const CentralFields& c, const std::string& name, uint16_t error) {
      Add("after " + name + " " + std::to_string(error) + " method " + std::to_string(c.Method()) + " size " +
          std::to_string(c.CompressedSize()));
      return true;
    });
    engine.SetMemberComment([this](const CentralFields&, const std::string& name, uint8_t*&, uint16_t&) {
      Add("comment " + name);
      return false;
    });
  }
  std::vector<std::string> events;
  std::thread::id thread = std::this_thread::get_id();
  bool otherThread = false;

 private:
  void Add(const std::string& line) {
    if (std::this_thread::get_id() != thread) otherThread = true;
    if (events.empty() || events.back() != line) events.push_back(line);
  }
};

TEST_F(ParallelWriter, CallbacksComeInTheSameOrderOnTheCallersThread) {
  std::vector<std::string> files = SmallCorpus(false);
  files.insert(files.begin() + 5, Source("SRC/SKIPME.TXT", SampleText(20000, 5)));  // refused by the query
  // With the thorough compressor a member of a megabyte goes in pieces, made ahead with workers.
  files.push_back(Source("SRC/PIECES.TXT", SampleText(1200000, 8)));
  for (bool optimal : {false, true}) {
    std::vector<std::string> runs[2];
    int run = 0;
    for (int workers : {1, 8}) {
      SCOPED_TRACE(testing::Message() << workers << " workers, thorough " << optimal);
      CallbackRecorder recorder(engine_);
      std::string archive = "T:\\ORDER" + std::to_string(workers) + (optimal ? "T" : "") + ".ZIP";
      EXPECT_EQ(ZipWith(workers, archive, files, MethodPreference::kDeflate, 5, optimal), 0);
      engine_.ClearCallbacks();
      EXPECT_FALSE(recorder.otherThread);
      runs[run++] = recorder.events;
    }
    ASSERT_GT(runs[0].size(), 3 * files.size());
    EXPECT_EQ(runs[0], runs[1]);
  }
}

TEST_F(ParallelWriter, CancelInTheMiddleOfARunRollsItBack) {
  std::vector<std::string> old = {Source("OLD/ONE.TXT", SampleText(6000, 1))};
  ASSERT_EQ(Zip("S:\\ARC.ZIP", old), 0);
  auto before = Snapshot(Host("", 'S'));
  std::vector<std::string> files = SmallCorpus(false);
  files.push_back(Source("SRC/BIG.TXT", MixedText(6u << 20)));
  // Stop in the middle of a small member while later ones are compressed ahead, and in the middle of the
  // large member's pieces.
  for (std::string stopIn : {"TEXT7.TXT", "BIG.TXT", "BIG.TXT thoroughly"}) {
    SCOPED_TRACE(stopIn);
    const bool optimal = stopIn.find(' ') != std::string::npos;
    stopIn = stopIn.substr(0, stopIn.find(' '));
    std::string current;
    int calls = 0;
    engine_.SetBeforeMember([&](uint8_t, const std::string& name) {
      current = name;
      calls = 0;
    });
    engine_.SetProgress([&](uint64_t, uint64_t) { return !(current == stopIn && ++calls == 3); });
    EXPECT_EQ(ZipWith(8, "S:\\ARC.ZIP", files, MethodPreference::kDeflate, 5, optimal), kErrUserStop);
    engine_.ClearCallbacks();
    EXPECT_EQ(Snapshot(Host("", 'S')), before);
  }
}

// The writer keeps the files it prepares ahead open; under a low limit on open descriptors it prepares
// fewer, and every file is still added.
TEST_F(ParallelWriter, ALowLimitOnOpenFilesStillAddsEveryFile) {
  std::vector<std::string> files;
  for (int i = 0; i < 300; ++i) files.push_back(Source("MANY/F" + std::to_string(i) + ".TXT", SampleText(700 + i, i)));
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  uint16_t result = ZipWith(16, "T:\\MANY.ZIP", files);
  setrlimit(RLIMIT_NOFILE, &saved);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(Members("T:\\MANY.ZIP").size(), files.size());
}

}  // namespace
}  // namespace csk::test

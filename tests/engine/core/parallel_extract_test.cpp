// Extraction and testing with several workers: the same call-backs in the same order with the same values as
// the one-thread run, the same files byte for byte, and a run that ends at a member leaves nothing of the
// members after it; a full disk and the archive itself as a target behave as with one thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/engine_errors.h"

namespace csk::test {
namespace {

namespace fs = std::filesystem;

// Every call-back of a run, in the order they came, with what they were given.
using Trace = std::vector<std::string>;

class ParallelExtraction : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    fs::create_directory(Host("OUT"));
  }

  // How a run answers its call-backs.
  struct Answers {
    bool afterExtract = true;      // install AfterExtract
    bool goOnAfterFailure = true;  // its answer after a failed member
    bool query = true;             // install ExtractQuery (always yes)
    bool progress = true;          // install Progress
    std::string stopAt;            // Progress answers no once this output path has passed 8193 bytes
  };

  // Extracts (or tests) every member of the archive into a fresh T:\OUT with the number of workers;
  // returns the call-backs seen, and the run's result last.
  Trace Run(const std::string& archivePath, unsigned workers, bool testOnly, const Answers& answers) {
    fs::remove_all(Host("OUT"));
    fs::create_directory(Host("OUT"));
    Engine engine;
    engine.SetWorkers(workers);
    engine.SetTestOnly(testOnly);
    engine.SetDestination("T:\\OUT");
    Trace trace;
    std::string current;
    if (answers.query) {
      engine.SetExtractQuery([&](const CentralFields&, const std::string& out) {
        // A question about a file that exists is part of the order; one about a free name may come early.
        if (fs::exists(Host("OUT") / engine.MemberHostName())) trace.push_back("query " + out);
        return true;
      });
    }
    engine.SetBeforeMember([&](uint8_t code, const std::string& out) {
      current = out;
      trace.push_back("before " + std::to_string(code) + " " + out + " " + engine.MemberHostName());
    });
    if (answers.progress) {
      engine.SetProgress([&](uint64_t done, uint64_t total) {
        trace.push_back("progress " + std::to_string(done) + "/" + std::to_string(total));
        return !(current == answers.stopAt && done > 8193);
      });
    }
    if (answers.afterExtract) {
      engine.SetAfterExtract([&](const CentralFields& c, const std::string& out, uint16_t error) {
        trace.push_back("after " + out + " " + std::to_string(error) + (engine.CrcFailed() ? " crc" : "") + " " +
                        std::to_string(c.Crc()));
        return error == 0 || answers.goOnAfterFailure;
      });
    }
    engine.OpenArchive(archivePath);
    EXPECT_EQ(engine.LastEngineError(), 0);
    SpecList none;
    engine.ExtractMatching(none);
    trace.push_back("result " + std::to_string(engine.LastEngineError()));
    engine.CloseArchive();
    return trace;
  }

  // The files in T:\OUT by name, with their bytes.
  std::map<std::string, Bytes> OutFiles() const { return FilesIn(Host("OUT")); }
  static std::map<std::string, Bytes> FilesIn(const fs::path& dir) {
    std::map<std::string, Bytes> files;
    for (auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = ReadFile(e.path());
    return files;
  }
  // Their modification times.
  std::map<std::string, fs::file_time_type> OutTimes() const {
    std::map<std::string, fs::file_time_type> times;
    for (auto& e : fs::directory_iterator(Host("OUT"))) times[e.path().filename().string()] = e.last_write_time();
    return times;
  }
};

// A small corpus: stored and deflated members, empty ones, members past one read block and past several
// output flushes, and long host names.
ZipArchive Corpus() {
  ZipArchive a;
  a.members.push_back(Stored("EMPTY.TXT", ""));
  for (int i = 0; i < 12; ++i) {
    size_t size = static_cast<size_t>(i) * 7919 + static_cast<size_t>(i % 3) * 40000;
    Bytes data = i % 2 ? RandomBytes(size, static_cast<uint32_t>(i)) : SampleText(size, static_cast<uint32_t>(i));
    std::string name = "dir" + std::to_string(i % 3) + "/member number " + std::to_string(i) + ".dat";
    if (i % 3 == 0) {
      ZipMember m = Stored(name, "");
      m.data = data;
      a.members.push_back(m);
    } else {
      a.members.push_back(Deflated(name, data));
    }
    a.members.back().date = static_cast<uint16_t>(0x5821 + i);
  }
  a.members.push_back(Stored("dir0/", ""));
  return a;
}

TEST_F(ParallelExtraction, SameCallbacksAndBytesAsOneThread) {
  std::string path = PutZip("C.ZIP", Corpus());
  for (bool testOnly : {false, true}) {
    SCOPED_TRACE(testOnly ? "test" : "extract");
    Trace one = Run(path, 1, testOnly, {});
    std::map<std::string, Bytes> files = OutFiles();
    auto times = OutTimes();
    EXPECT_EQ(one.back(), "result 0");
    EXPECT_EQ(files.size(), testOnly ? 0u : 13u);
    for (unsigned workers : {2u, 8u}) {
      SCOPED_TRACE(workers);
      EXPECT_EQ(Run(path, workers, testOnly, {}), one);
      EXPECT_EQ(OutFiles(), files);
      EXPECT_EQ(OutTimes(), times);  // each file has its member's date and time
    }
  }
}

// A damaged member in the middle: the run stops at it as with one thread (AfterExtract answering no, or no
// AfterExtract at all), nothing after it is reported or left on disk; or it goes on past it.
TEST_F(ParallelExtraction, ADamagedMemberStopsTheRunWhereOneThreadStops) {
  ZipArchive a;
  for (int i = 0; i < 40; ++i) {
    a.members.push_back(Deflated("F" + std::to_string(i) + ".BIN", SampleText(3000 + static_cast<size_t>(i) * 500, 7)));
  }
  a.members[17].crc = 0x1234;  // decodes completely, wrong CRC-32
  ZipArchive b = a;
  b.members[17].crc.reset();
  b.members[17].packed = Bytes{0xFF, 0xFF, 0xFF};  // damaged deflate data
  struct Case {
    const char* what;
    ZipArchive archive;
    Answers answers;
    size_t filesLeft;
  };
  Answers stop;
  stop.goOnAfterFailure = false;
  Answers none;
  none.afterExtract = false;
  const Case cases[] = {
      {"CRC, AfterExtract says stop", a, stop, 18},  // the output of a CRC failure stays as decoded
      {"CRC, no AfterExtract", a, none, 18},
      {"CRC, AfterExtract goes on", a, {}, 40},
      {"bad data, AfterExtract says stop", b, stop, 17},
      {"bad data, no AfterExtract", b, none, 17},
      {"bad data, AfterExtract goes on", b, {}, 39},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = PutZip("D.ZIP", c.archive);
    for (bool testOnly : {false, true}) {
      Trace one = Run(path, 1, testOnly, c.answers);
      std::map<std::string, Bytes> files = OutFiles();
      EXPECT_EQ(files.size(), testOnly ? 0 : c.filesLeft);
      Trace eight = Run(path, 8, testOnly, c.answers);
      EXPECT_EQ(eight, one);
      EXPECT_EQ(OutFiles(), files);
    }
  }
}

TEST_F(ParallelExtraction, ProgressAnsweringNoStopsThatMemberAndTheRun) {
  ZipArchive a;
  for (int i = 0; i < 20; ++i) {
    ZipMember m = Stored("S" + std::to_string(i) + ".BIN", "");
    m.data = RandomBytes(60000, static_cast<uint32_t>(i));
    a.members.push_back(i % 2 ? m : Deflated(m.name, m.data));
  }
  std::string path = PutZip("P.ZIP", a);
  Answers answers;
  answers.stopAt = "T:\\OUT\\S6.BIN";
  answers.goOnAfterFailure = false;
  Trace one = Run(path, 1, false, answers);
  EXPECT_EQ(one.back(), "result " + std::to_string(kErrUserStop));
  std::map<std::string, Bytes> files = OutFiles();
  EXPECT_EQ(files.size(), 6u);  // S6 is removed, nothing after it was made
  EXPECT_EQ(files.count("S6.BIN"), 0u);
  EXPECT_EQ(Run(path, 8, false, answers), one);
  EXPECT_EQ(OutFiles(), files);
}

// A member whose output exists is asked about only after every member before it was reported, and when the
// run ends before it, the existing file is left as it was.
TEST_F(ParallelExtraction, AnExistingFileIsAskedAboutInOrderAndKeptWhenTheRunEndsFirst) {
  ZipArchive a;
  for (int i = 0; i < 12; ++i) a.members.push_back(Stored("E" + std::to_string(i) + ".TXT", "new " + std::to_string(i)));
  a.members[4].crc = 0x55;
  std::string path = PutZip("E.ZIP", a);
  Answers stop;
  stop.goOnAfterFailure = false;
  for (const Answers& answers : {Answers{}, stop}) {
    Trace traces[2];
    std::map<std::string, Bytes> files[2];
    unsigned counts[2] = {1, 8};
    for (int k = 0; k < 2; ++k) {
      Engine engine;
      engine.SetWorkers(counts[k]);
      fs::create_directories(Host("KEEP"));
      for (int i : {3, 7, 9}) WriteFile(Host("KEEP/E" + std::to_string(i) + ".TXT"), ToBytes("old"));
      engine.SetDestination("T:\\KEEP");
      engine.SetExtractQuery([&](const CentralFields&, const std::string& out) {
        if (fs::exists(Host("KEEP") / engine.MemberHostName())) traces[k].push_back("query " + out);
        return true;
      });
      engine.SetBeforeMember([&](uint8_t, const std::string& out) { traces[k].push_back("before " + out); });
      engine.SetAfterExtract([&](const CentralFields&, const std::string& out, uint16_t error) {
        traces[k].push_back("after " + out + " " + std::to_string(error));
        return error == 0 || answers.goOnAfterFailure;
      });
      engine.OpenArchive(path);
      SpecList none;
      engine.ExtractMatching(none);
      traces[k].push_back("result " + std::to_string(engine.LastEngineError()));
      engine.CloseArchive();
      files[k] = FilesIn(Host("KEEP"));
      fs::remove_all(Host("KEEP"));
    }
    EXPECT_EQ(traces[1], traces[0]);
    EXPECT_EQ(files[1], files[0]);
    if (!answers.goOnAfterFailure) {
      EXPECT_EQ(files[0]["E7.TXT"], ToBytes("old"));
      EXPECT_EQ(files[0].count("E5.TXT"), 0u);
    }
  }
}

TEST_F(ParallelExtraction, ManyTinyMembers) {
  ZipArchive a;
  for (int i = 0; i < 3000; ++i) {
    std::string text = "tiny " + std::to_string(i * 37);
    a.members.push_back(i % 2 ? Stored("t" + std::to_string(i), text) : Deflated("t" + std::to_string(i), ToBytes(text)));
  }
  std::string path = PutZip("T.ZIP", a);
  Answers quiet;
  quiet.progress = false;
  Trace eight = Run(path, 8, false, quiet);
  EXPECT_EQ(eight.back(), "result 0");
  std::map<std::string, Bytes> files = OutFiles();
  ASSERT_EQ(files.size(), 3000u);
  for (int i = 0; i < 3000; i += 299) EXPECT_EQ(files["t" + std::to_string(i)], ToBytes("tiny " + std::to_string(i * 37)));
  EXPECT_EQ(Run(path, 1, false, quiet), eight);
}

// A disk that fills up in the middle: the member that does not fit fails with a write error and is removed,
// as with one thread; what the run does after it is the one-thread run's too.
TEST_F(ParallelExtraction, AFullDiskFailsTheMemberThatDoesNotFit) {
  ZipArchive a;
  for (int i = 0; i < 10; ++i) {
    ZipMember m = Stored("W" + std::to_string(i) + ".BIN", "");
    m.data = RandomBytes(20000, static_cast<uint32_t>(i));
    a.members.push_back(m);
  }
  Bytes archive = BuildZip(a);
  TempDrives small{{{'T'}, {'S', 90000}}, true};
  WriteFile(small.Host('T', "W.ZIP"), archive);
  for (bool goOn : {true, false}) {
    Trace traces[2];
    std::map<std::string, Bytes> files[2];
    unsigned counts[2] = {1, 8};
    for (int k = 0; k < 2; ++k) {
      fs::remove_all(small.Host('S', "OUT"));
      fs::create_directories(small.Host('S', "OUT"));
      small.SetCapacity('S', 90000);
      Engine engine;
      engine.SetWorkers(counts[k]);
      engine.SetDestination("S:\\OUT");
      engine.SetAfterExtract([&](const CentralFields&, const std::string& out, uint16_t error) {
        traces[k].push_back(out + " " + std::to_string(error));
        return error == 0 || goOn;
      });
      engine.OpenArchive("T:\\W.ZIP");
      SpecList none;
      engine.ExtractMatching(none);
      traces[k].push_back("result " + std::to_string(engine.LastEngineError()));
      engine.CloseArchive();
      files[k] = FilesIn(small.Host('S', "OUT"));
    }
    EXPECT_EQ(traces[1], traces[0]);
    EXPECT_EQ(files[1], files[0]);
    EXPECT_EQ(files[0].size(), 4u);
    EXPECT_NE(std::find(traces[0].begin(), traces[0].end(), "S:\\OUT\\W4.BIN " + std::to_string(kDosWriteError)),
              traces[0].end());
  }
}

// The archive being read, reached as an output name, is refused as with one thread, and the members after
// it go on as the call-back says.
TEST_F(ParallelExtraction, TheArchiveItselfIsNeverATarget) {
  ZipArchive a;
  for (int i = 0; i < 6; ++i) a.members.push_back(Stored("M" + std::to_string(i) + ".TXT", "m"));
  a.members[2].name = "SELF.ZIP";
  Bytes bytes = BuildZip(a);
  WriteFile(Host("OUT/SELF.ZIP"), bytes);
  for (unsigned workers : {1u, 8u}) {
    Engine engine;
    engine.SetWorkers(workers);
    engine.SetDestination("T:\\OUT");
    std::vector<std::string> seen;
    engine.SetAfterExtract([&](const CentralFields&, const std::string& out, uint16_t error) {
      seen.push_back(out + " " + std::to_string(error));
      return true;
    });
    engine.OpenArchive("T:\\OUT\\SELF.ZIP");
    SpecList none;
    engine.ExtractMatching(none);
    EXPECT_EQ(engine.LastEngineError(), 0);
    engine.CloseArchive();
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[2], "T:\\OUT\\SELF.ZIP " + std::to_string(kErrTargetIsOpen));
    EXPECT_EQ(ReadFile(Host("OUT/SELF.ZIP")), bytes);
  }
}

}  // namespace
}  // namespace csk::test

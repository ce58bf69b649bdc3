/*
 * Exercises the text format of the view configuration. ConfigWriter turns a ConfigSnapshot into
 * one directive per line. ConfigReader parses a stream line by line, applies each directive to a
 * target and reports each accepted or skipped line through a log callback. It also returns whether
 * a redraw or a layer change followed. The recording target keeps the snapshot, the file calls and
 * the key bindings it received, which the tests compare after layer lines, Bindkey blocks,
 * malformed numbers, both line endings, truncated files and the replacing save.
 */
#include "app/core/config_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/core/command_ids.h"
#include "app/core/layer_rows.h"
#include "db/disk_events.h"
#include "tests/app/core/recording_config_target.h"
#include "tests/db/temporary_files.h"

namespace {

using RecordingTarget = RecordingConfigTarget;

struct Read {
  ConfigOutcome outcome;
  std::string log;
};

// Runs ConfigReader over an in-memory string; the log lambda appends each reported line to the
// Read under construction, which is returned only after the reader has finished with it.
Read ReadText(const std::string& text, RecordingTarget& target) {
  std::istringstream in(text);
  Read r;
  r.outcome = ConfigReader(in, target, [&r](const std::string& line) { r.log += line; });
  return r;
}

TEST(ConfigFile, SaveAndLoadRoundTrip) {
  ConfigSnapshot saved;
  saved.criticalityPath = "/data/hot spots.txt";
  saved.layerMapPath = "/data/process.map";
  saved.depth = 7;
  saved.cellSize = 42;
  saved.showGrids = true;
  saved.showOutlines = true;
  saved.background = {1, 2, 3};
  saved.geometryHighlight = {250, 0, 9};
  // Three layers cover a set top colour bit, a clear one, and the high layer and datatype numbers
  // 511 and 255.
  for (auto [key, colour, style] : {std::tuple{MakeLayerKey(1, 0), 0x80102030u, uint32_t(kBrushSolid)},
                                    std::tuple{MakeLayerKey(5, 2), 0x00FF00FFu, uint32_t(kBrushStipple)},
                                    std::tuple{MakeLayerKey(511, 255), 0x80000000u, uint32_t(kBrushCrossHatch)}}) {
    LayerInfo& info = saved.layers[key];
    info.key = key;
    info.colour = colour;
    info.brushStyle = style;
  }
  const std::string text = ConfigWriter(saved);
  // A layer line is layer, datatype, a flag that is 1 when the colour's 0x80000000 bit is clear,
  // the fill number, then the colour's low three bytes low byte first: 0x80102030 with solid fill
  // gives 0 0 48 32 16, and 0x00FF00FF with stipple gives 1 8 255 0 255; false flags such as
  // showNames write no line.
  EXPECT_EQ(text,
            "Criticality /data/hot spots.txt\nLayerMap /data/process.map\nDepth 7\nCellSize 42\nShowGrid\n"
            "ShowOutline\nBackground 1 2 3\nHighGeo 250 0 9\nLayer 1 0 0 0 48 32 16\nLayer 5 2 1 8 255 0 255\n"
            "Layer 511 255 0 5 0 0 0\n");

  RecordingTarget target;
  // Only the layer map path is listed as an existing file, yet the calls show the criticality path
  // is passed on as well.
  target.existing.insert("/data/process.map");
  // Every saved layer already exists in the target with other colour and fill, so the read must
  // overwrite both for the round trip to hold.
  for (const auto& entry : saved.layers) target.AddLayer(entry.first, 0x00ABCDEF, kBrushTransparent);
  const Read r = ReadText(text, target);
  EXPECT_TRUE(r.outcome.redraw);
  EXPECT_TRUE(r.outcome.layersChanged);
  EXPECT_EQ(target.calls, (std::vector<std::string>{"criticality /data/hot spots.txt", "layermap /data/process.map"}));
  // Writing the target's snapshot back reproduces the text, so reading keeps everything the writer
  // emits.
  EXPECT_EQ(ConfigWriter(target.snapshot), text);
}

TEST(ConfigFile, LayerLinesOfThreeFourAndSevenFields) {
  RecordingTarget target;
  const LayerKey a = MakeLayerKey(1, 0), b = MakeLayerKey(2, 0), c = MakeLayerKey(3, 0), d = MakeLayerKey(4, 0);
  for (LayerKey key : {a, b, c, d}) target.AddLayer(key, 0x80112233, kBrushCrossHatch);
  const Read r = ReadText(
      "Layer 1 0 1\nLayer 2 0 0 9\nLayer 3 0 1 4 300 -1 7\nLayer 4 0 1 -1\nLayer 1 256 1\nLayer 9 9 1 2\n", target);
  auto& layers = target.snapshot.layers;
  // Three fields change only the top colour bit; the fill stays crosshatch.
  EXPECT_EQ(layers[a].colour, 0x00112233u);
  EXPECT_EQ(layers[a].brushStyle, uint32_t(kBrushCrossHatch));
  // Flag 0 leaves the top bit set.
  EXPECT_EQ(layers[b].colour, 0x80112233u);
  EXPECT_EQ(layers[b].brushStyle, uint32_t(kBrushSolid));  // fill 9 is solid
  EXPECT_EQ(layers[c].colour, 0x0007FF2Cu);                // colours cut to 8 bits each
  EXPECT_EQ(layers[c].brushStyle, uint32_t(kBrushFDiagonalHatch));
  EXPECT_EQ(layers[d].brushStyle, uint32_t(kBrushCrossHatch));  // "-1" is no fill
  EXPECT_EQ(layers.size(), 4u);
  // Accepted lines are echoed as read, except that the -1 fill is dropped from the echo of the
  // layer 4 line.
  EXPECT_EQ(r.log,
            "Layer 1 0 1\nLayer 2 0 0 9\nLayer 3 0 1 4 300 -1 7\n\nLayer 4 0 1\n"
            "Warning: Layer 1 256 not defined\nWarning: Layer 9 9 not defined\n");
}

TEST(ConfigFile, BindkeyBlock) {
  RecordingTarget target;
  const Read r = ReadText(
      "Bindkey\n# a comment inside\nChangeColor Ctrl B\nNoSuchCommand Alt X\nZoomout None HOME\n"
      "Rotate90Polygon Shift R\nEnd\nDepth 3\nBindkey\nGoto Alt G\n",
      target);
  using B = RecordingTarget::Binding;
  // A binding holds the modifier in the low byte and the key code in the high byte: Ctrl is 1 and
  // B is 0x42, giving 0x4201; None with HOME (code 1) gives 0x0100, Shift R gives 0x5203 and Alt G
  // gives 0x4702. The unknown command name adds nothing, and each label sent on is the menu label
  // with its shortcut.
  EXPECT_EQ(target.bindings, (std::vector<B>{{kCmdChangeColor, 0x4201, "ChangeColor\tCtrl-B"},
                                             {kCmdZoomOut, 0x0100, "Zoom out\tHOME"},
                                             {kCmdRotate90Polygon, 0x5203, "Rotate &90 Polygon\tShift-R"},
                                             {kCmdGoTo, 0x4702, "&Go to\tAlt-G"}}));
  // The block sets neither flag; the Depth after it is read, and the block without End ends at
  // the end of the file.
  EXPECT_EQ(target.snapshot.depth, 3);
  EXPECT_EQ(r.log, "Depth 3\n");
}

TEST(ConfigFile, DirectivesAndTheirLogLines) {
  RecordingTarget target;
  target.snapshot.depth = 5;
  target.snapshot.cellSize = 9;
  const Read r = ReadText(
      "Depth -1\nCellSize -4\nCriticalityX a\nShowName\nShowText trailing words\n\n# after an empty line\n"
      "HighInst 256 1 2\n",
      target);
  // Negative Depth and CellSize are logged but leave the values as they were.
  EXPECT_EQ(target.snapshot.depth, 5);
  EXPECT_EQ(target.snapshot.cellSize, 9);
  EXPECT_TRUE(target.snapshot.showNames);
  EXPECT_TRUE(target.snapshot.showTexts);
  // 256 is cut to its low 8 bits, giving 0.
  EXPECT_EQ(target.snapshot.instanceHighlight, (ConfigColour{0, 1, 2}));
  EXPECT_TRUE(r.outcome.redraw);
  EXPECT_FALSE(r.outcome.layersChanged);
  // Trailing words after a flag are dropped from the echo, the empty line logs nothing, and a #
  // line outside a Bindkey block is treated as an unknown key.
  EXPECT_EQ(r.log,
            "Depth -1\nCellSize -4\nUnknown Key: CriticalityX, skip\nShowName\nShowText\n"
            "Unknown Key: #, skip\nHighInst 256 1 2\n");

  RecordingTarget unknownOnly;
  const Read none = ReadText("Nothing here\nLayer 1 0 1\n", unknownOnly);
  // Unknown keys and a Layer line for a layer the target lacks set neither flag.
  EXPECT_FALSE(none.outcome.redraw);
  EXPECT_FALSE(none.outcome.layersChanged);
}

TEST(ConfigFile, BadNumberStopsAndKeepsEarlierDirectives) {
  RecordingTarget target;
  ReadText("Depth 4\nCellSize 12x\nShowGrid\n", target);
  EXPECT_EQ(target.snapshot.depth, 4);
  // CellSize takes the leading 12 of 12x.
  EXPECT_EQ(target.snapshot.cellSize, 12);
  // "x" is then read as a keyword; a number that cannot be read at all ends the reading.
  RecordingTarget stopped;
  stopped.AddLayer(MakeLayerKey(1, 0), 0, kBrushSolid);
  // The unreadable zz ends reading inside the layer line, so neither its fill nor anything after
  // it is applied: ShowGrid stays off and the oversized Depth is never reached.
  ReadText("Depth 4\nLayer 1 0 1 3 10 20 zz\nShowGrid\nDepth 99999999999\nShowName\n", stopped);
  EXPECT_EQ(stopped.snapshot.depth, 4);
  EXPECT_EQ(stopped.snapshot.layers[MakeLayerKey(1, 0)].brushStyle, uint32_t(kBrushSolid));
  EXPECT_FALSE(stopped.snapshot.showGrids);
}

TEST(ConfigFile, LongLinesCrLfAndPathsWithBlanks) {
  // A very long comment and a long tail after the Depth value must not keep the directives that
  // follow from being read.
  const std::string lf = "# " + std::string(10000, 'x') + "\nDepth 2 " + std::string(300, 'y') +
                         "\nLayerMap /maps/my layers.map\nBindkey\nChangeColor Ctrl B\nEnd\nShowGrid\n";
  std::string crlf;
  // Builds the same text with CRLF endings; every result must match the LF read, so a carriage
  // return never reaches a value, a path, a binding or the log.
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  RecordingTarget fromLf, fromCrLf;
  const Read a = ReadText(lf, fromLf);
  const Read b = ReadText(crlf, fromCrLf);
  EXPECT_EQ(fromLf.snapshot.depth, 2);
  EXPECT_TRUE(fromLf.snapshot.showGrids);
  // No file is listed as existing here, and the whole rest of the line, blank included, becomes
  // the path.
  EXPECT_EQ(fromLf.calls, (std::vector<std::string>{"layermap /maps/my layers.map"}));
  ASSERT_EQ(fromLf.bindings.size(), 1u);
  EXPECT_EQ(ConfigWriter(fromCrLf.snapshot), ConfigWriter(fromLf.snapshot));
  EXPECT_EQ(fromCrLf.calls, fromLf.calls);
  EXPECT_EQ(fromCrLf.bindings, fromLf.bindings);
  EXPECT_EQ(b.log, a.log);
  // A first word that names a file is the whole path, whatever follows.
  RecordingTarget existing;
  existing.existing.insert("/maps/a.map");
  ReadText("LayerMap /maps/a.map  # the process map\n", existing);
  EXPECT_EQ(existing.calls, (std::vector<std::string>{"layermap /maps/a.map"}));
}

TEST(ConfigFile, SaveReplacesTheFileOnlyWhenWritten) {
  // A fresh directory per run keeps files from an earlier run out of the checks.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "korvane_config_save_test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "view.cfg").string();
  ASSERT_TRUE(SaveConfigFile(path, "Depth 1\n"));
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Depth 1\n");
  // A successful save leaves no temporary file beside the target.
  EXPECT_TRUE(libtest::TemporaryFilesIn(dir.string()).empty());
  // A path whose directory does not exist makes the save return false.
  EXPECT_FALSE(SaveConfigFile((dir / "missing" / "view.cfg").string(), "Depth 1\n"));
  // The written file cannot be put on the disk: the old file stays as it was.
  FailDiskOperationAt(1);
  EXPECT_FALSE(SaveConfigFile(path, "Depth 2\n"));
  FailDiskOperationAt(0);
  std::ifstream again(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "Depth 1\n");
  std::filesystem::remove_all(dir);
}

TEST(ConfigFile, EveryPrefixOfASavedFileReadsWithoutHarm) {
  ConfigSnapshot saved;
  saved.criticalityPath = "/a b/c.txt";
  saved.depth = 12;
  saved.showNames = true;
  saved.background = {9, 8, 7};
  saved.layers[MakeLayerKey(1, 0)].colour = 0x80010203;
  saved.layers[MakeLayerKey(2, 7)].brushStyle = kBrushVerticalHatch;
  // ConfigWriter's text has no Bindkey block, so one is appended to cover truncation inside it.
  const std::string file = ConfigWriter(saved) + "Bindkey\nChangeColor Ctrl B\nEnd\n";
  // Cuts the file after each byte, from empty to whole; a line cut mid-number or a Bindkey block
  // with no End must still leave exactly the two existing layers and at most one binding.
  for (size_t n = 0; n <= file.size(); ++n) {
    RecordingTarget target;
    target.AddLayer(MakeLayerKey(1, 0), 0, 0);
    target.AddLayer(MakeLayerKey(2, 7), 0, 0);
    ReadText(file.substr(0, n), target);
    EXPECT_EQ(target.snapshot.layers.size(), 2u) << n;
    EXPECT_LE(target.bindings.size(), 1u) << n;
  }
}

}  // namespace

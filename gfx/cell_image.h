// A decoded .abm with all its frames, group rectangles and sequences: the picture record of the
// CG viewer and the heroine-parameter screen.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/buffer.h"

struct CellFrame {
  int32_t w = 0;
  int32_t h = 0;
  std::vector<uint8_t> pix;  // w * h B,G,R,A pixels, pitch w * 4
};

struct CellRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
};

class CCellImage {
 public:
  CCellImage() = default;
  ~CCellImage();
  CCellImage(const CCellImage&) = delete;
  CCellImage& operator=(const CCellImage&) = delete;

  // Decodes a whole .abm, taking the file's bytes. 1 when decoded or when the kind is unknown (the
  // previous picture stays); 0 when the file is malformed, which also leaves the previous picture.
  int DecodeAbm(std::vector<uint8_t> file, std::string* why = nullptr);
  void FreeFrames();
  // n of sequence s: 1 when there is no table, 0 when the table has no sequence s.
  int32_t GetSequenceLength(int32_t s) const;
  // Whole records in the table (1 when there is no table).
  int32_t SequenceCount() const;
  // Frame index i of sequence s, or -1.
  int32_t GetSequenceFrame(int32_t s, int32_t i) const;
  // Group g's rectangle (kind 2, g below G).
  bool GetGroupRect(int32_t g, CellRect* rect) const;

  int32_t m_nUnused = 0;
  int32_t m_nKind = 0;  // 1, 2, 3, 24 (files of kind 8 and 24), 32 or -8
  CBuffer m_Pix;        // W x |H|, or W x (F x H) with frame k as a band for kinds 1 and 3
  std::vector<CellFrame> m_Frames;  // kind 2: the F frames, then the G - 1 parts of frame 0
  std::vector<CellRect> m_Groups;   // kind 2: G rectangles
  std::vector<uint8_t> m_Seq;       // the file's sequence table
  uint16_t m_wFrames = 0;
  uint16_t m_wGroups = 0;
  // Set by the owner to the application's MMX switch; decoded buffers carry it.
  int32_t* m_pnMmx = nullptr;

 private:
  int32_t SequenceOffset(int32_t s) const;
};

// Video and music of a running project: `play` shows a video in the play
// window (a rectangle of the display) with its sound, as often as the
// repetition count says, until it ends or input stops it; the play task is
// music or a video playing in the background, its pictures over each frame,
// until it ends or is stopped. MIDI songs (.mid) go through the synthesizer,
// everything else through the media decoders.
//
// Headless, a cut-scene passes on the virtual clock one logic step at a
// time: each step delivers its scripted input, mixes its sound into the
// recording and is the screenshot of that step.
#pragma once

#include <cstdint>
#include <string>

#include "platform/display/surface.h"

namespace vexor {

struct PlayWindow {
  int32_t left = 0, top = 0, width = 640, height = 480;
  int32_t repetitions = 1;
};

PlayWindow& play_window();

// The General MIDI sound font songs play with; the environment variable
// VEXOR_SOUND_FONT names another.
std::string sound_font_path();

// A run starts with the default play window; its end closes the play task.
void media_start_run();
void media_end_run();

// `play`: returns when the video (or sound) has played its repetitions or
// input stopped it. The sound track is decoded as it plays, so a long one
// starts at once. Does nothing for a file that cannot be read (a message
// says why).
void media_play(const std::string& file);

// `play_task`: starts the file in the background as the play task.
void media_play_task(const std::string& file);
// Draws the play task's current picture, if it has pictures, over a frame
// about to be shown.
void media_draw_task_video(display::Surface& back);
// True while the play task plays: while it has pictures to show, or sound
// that the sound system still plays (stopping the system ends the sound).
bool media_task_playing();
// Closes the play task, if any.
void media_stop_task();

}  // namespace vexor

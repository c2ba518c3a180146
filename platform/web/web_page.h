#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/replay/input_script.h"

// The page around the engine (page/player.js), as the browser backend reaches it.
namespace web_page {

// True inside the player page; false in a headless run's page.
bool Interactive();
// Draws the displayed picture (RGB, rows top-down) on the page's canvas.
void ShowPicture(const uint8_t* rgb, int width, int height);
void SetTitle(const std::string& utf8);
// The game has ended with `exitCode`: the page goes back to its menu (the
// engine's main returns after the page's waits, where the page hears nothing).
void Ended(int exitCode);
// Gives the browser its turn: until its next animation frame (ms < 0) or for
// about ms milliseconds, or less when the player's input comes first; the
// engine's frame loop goes on afterwards.
void Wait(int ms);
// Ends the current wait once the page's event handler has returned (input came).
void Wake();
// performance.now(): milliseconds since the page opened.
double NowMs();
// Queues mixed sound (16-bit stereo at 44100 Hz) for Web Audio.
void PlaySamples(const int16_t* frames, size_t count);

// The player's input from the page's pointer, keyboard and composition events,
// waiting for the next frame (times are filled in when it is taken).
std::deque<InputEvent>& PendingInput();

}  // namespace web_page

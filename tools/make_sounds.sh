#!/usr/bin/env bash
# Makes the game's sound clips with sox. The clips are committed; run this
# again only to change them: tools/make_sounds.sh [output folder]
set -euo pipefail
out=${1:-"$(cd "$(dirname "$0")/.." && pwd)/assets/resources/sounds"}
mkdir -p "$out"
command -v sox >/dev/null || { echo "sox is needed: sudo apt-get install sox" >&2; exit 1; }
fmt=(-r 22050 -c 1 -b 16)

# Interface click: a short, bright tick.
sox -n "${fmt[@]}" "$out/click.wav" synth 0.05 sine 1800 fade q 0.002 0.05 0.03 gain -6
# Pop-up: a quick rising blip.
sox -n "${fmt[@]}" "$out/popup.wav" synth 0.16 sine 500-1100 fade q 0.005 0.16 0.08 gain -8
# Success: a rising major arpeggio.
sox -n "${fmt[@]}" /tmp/convoy_s1.wav synth 0.14 sine 523.25 fade q 0.005 0.14 0.04
sox -n "${fmt[@]}" /tmp/convoy_s2.wav synth 0.14 sine 659.25 fade q 0.005 0.14 0.04
sox -n "${fmt[@]}" /tmp/convoy_s3.wav synth 0.40 sine 783.99 fade q 0.005 0.40 0.25
sox /tmp/convoy_s1.wav /tmp/convoy_s2.wav /tmp/convoy_s3.wav "$out/success.wav" gain -6
# Failure: a falling, buzzy pair of tones.
sox -n "${fmt[@]}" /tmp/convoy_f1.wav synth 0.25 square 311 fade q 0.005 0.25 0.05 gain -14
sox -n "${fmt[@]}" /tmp/convoy_f2.wav synth 0.55 square 233 fade q 0.005 0.55 0.35 gain -14
sox /tmp/convoy_f1.wav /tmp/convoy_f2.wav "$out/failure.wav"
# Gate opening: a low motor hum sweeping up, with a clunk at the end.
sox -n "${fmt[@]}" /tmp/convoy_g1.wav synth 1.2 sawtooth 70-110 lowpass 600 fade q 0.05 1.2 0.2 gain -10
sox -n "${fmt[@]}" /tmp/convoy_g2.wav synth 0.12 brownnoise lowpass 300 fade q 0.002 0.12 0.08 gain -4
sox /tmp/convoy_g1.wav /tmp/convoy_g2.wav "$out/gate.wav"
# Tyres under hard braking: a band of noise high up, looped while the wheels squeal.
sox -n "${fmt[@]}" "$out/tyres.wav" synth 1.0 pinknoise band 2600 500 tremolo 11 30 fade q 0.02 1.0 0.02 gain -4
# Engine loop: a steady diesel rumble (pitch follows speed in the game).
sox -n "${fmt[@]}" "$out/engine.wav" synth 1.0 sawtooth 55 synth 1.0 sine amod 18 lowpass 400 gain -8
# Engine start: cranking then catching.
sox -n "${fmt[@]}" /tmp/convoy_e1.wav synth 0.6 sawtooth 30 synth 0.6 sine amod 9 lowpass 300 gain -8
sox -n "${fmt[@]}" /tmp/convoy_e2.wav synth 0.6 sawtooth 40-55 lowpass 400 gain -8
sox /tmp/convoy_e1.wav /tmp/convoy_e2.wav "$out/engine_start.wav"
# Engine idle loop, lower than the driving loop.
sox -n "${fmt[@]}" "$out/engine_idle.wav" synth 1.0 sawtooth 42 synth 1.0 sine amod 12 lowpass 300 gain -10
# Rain loop: filtered noise.
sox -n "${fmt[@]}" "$out/rain.wav" synth 3.0 pinknoise highpass 400 lowpass 6000 gain -18
# Impacts: a light knock (a scrape or a bump), and a heavy crunch of metal (the game
# plays them louder the harder the hit).
sox -n "${fmt[@]}" /tmp/convoy_i1.wav synth 0.18 sine 140-60 fade q 0.002 0.18 0.14 gain -4
sox -n "${fmt[@]}" /tmp/convoy_i2.wav synth 0.18 brownnoise lowpass 900 fade q 0.001 0.18 0.15 gain -2
sox -m /tmp/convoy_i1.wav /tmp/convoy_i2.wav "$out/impact_light.wav" gain -3
sox -n "${fmt[@]}" /tmp/convoy_i3.wav synth 0.5 sine 90-35 fade q 0.002 0.5 0.4 gain -2
sox -n "${fmt[@]}" /tmp/convoy_i4.wav synth 0.45 brownnoise lowpass 1400 fade q 0.001 0.45 0.35
sox -n "${fmt[@]}" /tmp/convoy_i5.wav synth 0.35 whitenoise band 3200 900 tremolo 37 60 fade q 0.001 0.35 0.3 gain -12
sox -m /tmp/convoy_i3.wav /tmp/convoy_i4.wav /tmp/convoy_i5.wav "$out/impact_heavy.wav" gain -2
# Menu music loop: a calm two-chord pad.
sox -n "${fmt[@]}" /tmp/convoy_m1.wav synth 2.0 sine 220 sine 277.18 sine 329.63 fade q 0.3 2.0 0.3 gain -20
sox -n "${fmt[@]}" /tmp/convoy_m2.wav synth 2.0 sine 196 sine 246.94 sine 293.66 fade q 0.3 2.0 0.3 gain -20
sox /tmp/convoy_m1.wav /tmp/convoy_m2.wav "$out/music.wav"
rm -f /tmp/convoy_[sfgemi][0-9].wav
echo "sounds written to $out"

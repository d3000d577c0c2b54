<Vorrist>
form caption("Ducker") size(400, 190) colour(36, 40, 48) guiMode("polling")
label bounds(10, 8, 380, 18) text("Inputs 3 and 4 duck inputs 1 and 2") fontColour(200, 200, 200)
rslider bounds(10, 40, 90, 110) channel("depth") range(0, 1, 0.8, 1, 0.01) text("Depth")
rslider bounds(105, 40, 90, 110) channel("threshold") range(-60, 0, -30, 1, 0.5) text("Threshold")
rslider bounds(200, 40, 90, 110) channel("attack") range(0.001, 0.2, 0.01, 0.5, 0.001) text("Attack")
rslider bounds(295, 40, 90, 110) channel("release") range(0.01, 2, 0.3, 0.5, 0.01) text("Release")
hmeter bounds(10, 160, 380, 14) channel("reduction")
</Vorrist>
<CsoundSynthesizer>
<CsOptions>
-n -d -m0
</CsOptions>
<CsInstruments>
; Sidechain ducker: the level of the side input (channels 3 and 4) lowers
; the main input (channels 1 and 2).
ksmps = 32
nchnls = 2
nchnls_i = 4
0dbfs = 1

; Side level above the threshold that gives the full depth, in dB.
giRange = 24

instr 1
  kDepth chnget "depth"
  kThreshold chnget "threshold"
  kAttack chnget "attack"
  kRelease chnget "release"

  aLeft inch 1
  aRight inch 2
  aSideLeft inch 3
  aSideRight inch 4

  ; A slider that has not sent its value yet reads 0: keep the times sane.
  kAttack = (kAttack <= 0 ? 0.01 : kAttack)
  kRelease = (kRelease <= 0 ? 0.3 : kRelease)

  aLevel follow2 (aSideLeft + aSideRight) * 0.5, kAttack, kRelease
  kOver limit dbfsamp(k(aLevel)) - kThreshold, 0, giRange
  kGain = 1 - kDepth * kOver / giRange
  chnset 1 - kGain, "reduction"

  aGain interp kGain
  outs aLeft * aGain, aRight * aGain
endin
</CsInstruments>
<CsScore>
i 1 0 z
</CsScore>
</CsoundSynthesizer>

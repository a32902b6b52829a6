@ECHO OFF
REM The daily weight entry, as the lines in AUTOEXEC.BAT run it.
C:
CD \BRODMARK\SCALEPAD
SCALEPAD 0
CD \

@ECHO OFF
REM Shows the SCALEPAD graphs of the first user without a weight entry.
C:
CD \BRODMARK\SCALEPAD
SCALEPAD G

@ECHO OFF
REM Changes the name and goal weight of the first user.
C:
CD \BRODMARK\SCALEPAD
SCALEPAD P

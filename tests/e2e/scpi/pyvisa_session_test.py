#!/usr/bin/python3
"""A lab script's session through PyVISA and its pure-Python backend, as one would write it:
*IDN?, centre and span, *OPC?, the trace in ASCII and in REAL,32, the marker at a carrier of the
scene, a second marker in delta mode against the first, the attenuator, the error queue after bad
commands; the trace equals the CSV of the same sweep.

    pyvisa_session_test.py DSA98_BINARY EXAMPLES_FOLDER"""

import csv
import math
import sys

import pyvisa

from scpi_run import Run, report

CARRIER_HZ = 433.92e6
CARRIER_DBM = -30.0
SECOND_HZ = 436.5e6
SECOND_DBM = -45.0


def csv_levels(path):
    with open(path, encoding="utf-8") as f:
        rows = [line for line in f if not line.startswith("#")]
    table = list(csv.DictReader(rows))
    return [float(row["level_dbm"]) for row in table]


def main(binary, examples):
    run = Run(binary, examples, extra=["--csv", "sweep.csv"])
    failures = []

    def check(holds, what):
        if not holds:
            failures.append(what)

    try:
        rm = pyvisa.ResourceManager("@py")
        inst = rm.open_resource(f"TCPIP::127.0.0.1::{run.port}::SOCKET",
                                read_termination="\n", write_termination="\n", timeout=30000)
        idn = inst.query("*IDN?")
        check(idn.startswith("dsa98,simulated,0,"), f"*IDN? {idn!r}")

        inst.write("INIT:CONT OFF")
        inst.write(":FREQ:CENT 433.92MHZ;SPAN 10MHZ")
        check(inst.query("*OPC?") == "1", "*OPC? after centre and span")
        centre = float(inst.query("FREQ:CENT?"))
        span = float(inst.query("FREQ:SPAN?"))
        check(abs(centre - 433.92e6) <= 25e3, f"centre {centre}")
        check(span == 12.5e6, f"span {span}: the analyzer plans 10 MHz as 12.5 MHz")
        check(inst.query("INIT:CONT?") == "0", "INIT:CONT? after OFF")

        ascii_trace = inst.query_ascii_values("TRAC? TRACE1")
        points = int(inst.query("SWE:POIN?"))
        check(len(ascii_trace) == points == 501, f"{len(ascii_trace)} ASCII points, SWE:POIN? {points}")
        frequencies = inst.query_ascii_values("TRAC:X?")
        check(len(frequencies) == 501 and frequencies[0] < frequencies[-1], "TRAC:X?")

        inst.write("FORM REAL,32;:FORM:BORD SWAP")
        little = inst.query_binary_values("TRAC? TRACE1", datatype="f", is_big_endian=False)
        inst.write("FORM:BORD NORM")
        big = inst.query_binary_values("TRAC? TRACE1", datatype="f", is_big_endian=True)
        inst.write("FORM ASC")
        check(len(little) == 501 and list(little) == list(big), "REAL,32 in both byte orders")
        check(all(abs(a - b) <= 1e-5 * max(1.0, abs(a)) for a, b in zip(ascii_trace, little)),
              "REAL,32 is the ASCII trace in single precision")

        inst.write("CALC:MARK1:MAX")
        x = float(inst.query("CALC:MARK1:X?"))
        y = float(inst.query("CALC:MARK1:Y?"))
        step = frequencies[1] - frequencies[0]
        check(abs(x - CARRIER_HZ) <= step, f"marker at {x} Hz, the carrier at {CARRIER_HZ}, step {step}")
        check(abs(y - CARRIER_DBM) <= 0.5, f"marker level {y}, the carrier {CARRIER_DBM}")
        # M2 on the other carrier reads against R fixed where M1 reads.
        inst.write("CALC:MARK2:X 436.5MHZ")
        x2 = float(inst.query("CALC:MARK2:X?"))
        y2 = float(inst.query("CALC:MARK2:Y?"))
        check(abs(x2 - SECOND_HZ) <= step and abs(y2 - SECOND_DBM) <= 0.5, f"marker 2 at {x2} Hz, {y2} dBm")
        inst.write("CALC:MARK2:REF 1;MODE DELT")
        check(inst.query("CALC:MARK2:MODE?;REF?") == "DELT;1", "marker 2's mode and reference")
        dx = float(inst.query("CALC:MARK2:X?"))
        dy = float(inst.query("CALC:MARK2:Y?"))
        check(abs(dx - (x2 - x)) <= 1 and abs(dy - (y2 - y)) < 1e-9, f"delta {dx} Hz, {dy} dB")
        inst.write("CALC:MARK2:MODE POS")
        check(float(inst.query("CALC:MARK2:Y?")) == y2, "marker 2 in position mode again")
        check(float(inst.query("INP:ATT?")) == 10.0, "INP:ATT?: BASE.DAT's ATTuv 10 at 1 dB a unit")
        sweep_time = float(inst.query("SWE:TIME?"))
        check(sweep_time > 0, f"SWE:TIME? {sweep_time}")

        # The same sweep in the CSV that --csv keeps: paused, no sweep has come since.
        levels = csv_levels(run.path("sweep.csv"))
        check(len(levels) == 501, "the CSV's rows")
        check(all(abs(a - round(b, 2)) < 1e-9 for a, b in zip(levels, ascii_trace)),
              "the trace equals the CSV's level_dbm")

        # The level offset moves every level the host layer reads, not the analyzer.
        inst.write("DISP:TRAC:Y:RLEV:OFFS -10DB")
        check(inst.query("DISP:TRAC:Y:RLEV:OFFS?") == "-10", "the level offset")
        check(abs(float(inst.query("CALC:MARK1:Y?")) - (y - 10)) < 1e-9, "the marker with the offset")
        shifted = inst.query_ascii_values("TRAC?")
        check(all(abs(a - (b - 10)) < 1e-9 for a, b in zip(shifted, ascii_trace)), "the trace with the offset")
        inst.write("DISP:TRAC:Y:RLEV:OFFS 0")

        inst.write("FREQ:CENTR 1MHZ")
        inst.write("FREQ:SPAN -5MHZ")
        # A setting sent before the analyzer has taken the one before builds on it: the script
        # waits, so that the next centre starts from what the analyzer kept.
        check(inst.query("*OPC?") == "1", "*OPC? after the refused span")
        inst.write("FREQ:CENT 433920KHZ")
        errors = []
        for _ in range(10):
            code = int(inst.query("SYST:ERR?").split(",")[0])
            if code == 0:
                break
            errors.append(code)
        check(errors == [-113, -222], f"errors {errors}")
        check(float(inst.query("FREQ:SPAN?")) == 12.5e6, "the span after the refused one")

        inst.write("INIT")
        check(inst.query("*OPC?") == "1", "*OPC? after INIT")
        inst.write("SYST:EXIT:SAVE")
        inst.close()
        status, _, err = run.finish()
        check(status == 0, f"status {status}: {err}")
        with open(run.path("TEST.PRN"), "rb") as f:
            lines = f.read().split(b"\r\n")
        check(len(lines) == 505 and lines[1].strip() == b"12.5", "TEST.PRN of the session")
        check(not math.isnan(y), "marker level")
    finally:
        run.close()
    return report(failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))

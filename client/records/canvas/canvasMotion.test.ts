// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { buildAxis, type Segment } from './dayLayout'
import {
  edgeScrollStep,
  latestPoint,
  movedRange,
  openingScrollTop,
  rangeExtent,
  visibleHeight,
} from './canvasMotion'

const seg = (start: number, end: number): Segment => ({ start, end })

describe('edge scrolling while a drag is held', () => {
  // A scroller from y = 100 to y = 400: the zones are 100–164 and 336–400.
  it.each([
    ['in the middle it stays put', 250, 0],
    ['just inside the top zone it creeps up', 160, -1],
    ['halfway into the top zone it moves a quarter of the depth', 132, -8],
    ['at the top edge it runs at full speed', 100, -16],
    ['above the scroller it keeps full speed', 20, -16],
    ['just inside the bottom zone it creeps down', 340, 1],
    ['deep in the bottom zone it is capped at 16 px', 399, 15.75],
    ['below the scroller it keeps full speed', 600, 16],
  ])('%s', (_name, pointerY, step) => {
    expect(edgeScrollStep(pointerY, 100, 400)).toBeCloseTo(step, 6)
  })

  it('does nothing for a scroller that is not laid out', () => {
    expect(edgeScrollStep(0, 0, 0)).toBe(0)
  })
})

describe('moving an open selection', () => {
  it.each([
    ['keeps its length and snaps the start to a quarter hour', seg(600, 645), 22, seg(615, 660)],
    ['moves back in time', seg(600, 660), -50, seg(555, 615)],
    ['snaps a start that was off the grid', seg(607, 637), 1, seg(615, 645)],
    ['stops at the start of the day', seg(30, 90), -200, seg(0, 60)],
    ['stops at midnight even off the grid', seg(1300, 1350), 500, seg(1390, 1440)],
    ['stays where it is when not dragged far enough', seg(600, 630), 5, seg(600, 630)],
  ])('%s', (_name, range, delta, expected) => {
    expect(movedRange(range, delta)).toEqual(expected)
  })

  it('leaves a range alone when the delta is not a number', () => {
    expect(movedRange(seg(600, 630), Number.NaN)).toEqual(seg(600, 630))
  })
})

describe('time-axis order on screen', () => {
  const segments = [seg(480, 540), seg(600, 720)]

  it('puts 24:00 at the top in "desc" and mirrors every position', () => {
    const asc = buildAxis(segments, [], 'asc')
    const desc = buildAxis(segments, [], 'desc')
    expect(desc.position(1440)).toBe(0)
    expect(desc.position(0)).toBe(desc.totalHeight)
    for (const minute of [0, 333, 480, 515, 600, 1440]) {
      expect(desc.position(minute)).toBeCloseTo(asc.totalHeight - asc.position(minute), 6)
      expect(desc.minuteAt(desc.position(minute))).toBeCloseTo(minute, 6)
    }
  })

  it('places a range by its extent whichever way the axis runs', () => {
    const asc = rangeExtent(buildAxis(segments, [], 'asc'), seg(480, 540))
    const desc = rangeExtent(buildAxis(segments, [], 'desc'), seg(480, 540))
    expect(desc.height).toBeCloseTo(asc.height, 6)
    expect(desc.height).toBeCloseTo(52, 6)
    expect(desc.top).toBeCloseTo(buildAxis(segments, [], 'asc').totalHeight - asc.top - asc.height, 6)
  })

  it('opens "asc" at the top and "desc" with the latest point 7 px below the top edge', () => {
    expect(openingScrollTop(buildAxis(segments, [], 'asc'), 720)).toBe(0)
    const desc = buildAxis(segments, [], 'desc')
    expect(openingScrollTop(desc, 720)).toBeCloseTo(desc.position(720) - 7, 6)
    expect(openingScrollTop(desc, null)).toBe(0)
    // Nothing after 23:59: the canvas cannot scroll above its top.
    expect(openingScrollTop(desc, 1440)).toBe(0)
  })
})

describe('the latest point and the visible height', () => {
  it.each([
    ['the last record end', [seg(480, 540)], null, null, 540],
    ['the current minute of today', [seg(480, 540)], 700, null, 700],
    ['a later check-in', [seg(480, 540)], 600, 800, 800],
    ['nothing at all', [], null, null, null],
  ])('is %s', (_name, segments, now, wake, expected) => {
    expect(latestPoint(segments, now, wake)).toBe(expected)
  })

  it('reaches from 00:00 to the latest point plus 20 px, between 260 and 640 px', () => {
    const axis = buildAxis([seg(600, 720)], [], 'asc')
    expect(visibleHeight(axis, false, 720)).toBe(260)
    expect(visibleHeight(axis, true, 400)).toBeCloseTo((400 * 52) / 60 + 20, 6)
    expect(visibleHeight(axis, true, 720)).toBe(640)
    const desc = buildAxis([seg(200, 320)], [], 'desc')
    expect(visibleHeight(desc, true, 320)).toBeCloseTo(Math.max(260, (320 * 52) / 60 + 20), 6)
  })
})

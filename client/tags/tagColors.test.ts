// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { tagGraphData } from './tagGraph'
import { buildTagTree } from './tagTree'
import {
  CHART_PALETTE,
  graphNodeColor,
  libraryColor,
  lightenTowardWhite,
  LIBRARY_PALETTE,
  recordTagColor,
  segmentHash,
  softTagColor,
  recordViewTagColor,
} from './tagColors'

describe('library colours', () => {
  const roots = ['工作', '学习', '生活', 'a', 'b', 'c', 'd', 'e', 'f', '第十']

  it.each([
    { path: '工作/项目A', colors: { '工作/项目A': '#111111', 工作: '#222222' }, expected: '#111111' },
    { path: '工作/项目A', colors: { 工作: '#222222' }, expected: '#222222' },
    { path: '学习/英语/单词', colors: {}, expected: LIBRARY_PALETTE[1] },
    { path: '第十', colors: {}, expected: LIBRARY_PALETTE[0] },
    { path: '不在根里', colors: {}, expected: LIBRARY_PALETTE[0] },
  ])('$path with $colors is $expected', ({ path, colors, expected }) => {
    expect(libraryColor(path, colors, roots)).toBe(expected)
  })
})

describe('graph colours', () => {
  it.each([
    { hex: '#5b5bd6', keep: 0.8, expected: '#7c7cde' },
    { hex: '#000000', keep: 0.6, expected: '#666666' },
    { hex: '#ffffff', keep: 0.8, expected: '#ffffff' },
  ])('$hex kept at $keep becomes $expected', ({ hex, keep, expected }) => {
    expect(lightenTowardWhite(hex, keep)).toBe(expected)
  })

  it.each([
    { path: '工作/项目A', level: 2, index: 0, colors: { 工作: '#000000' }, expected: '#333333' },
    { path: '工作/项目A/开发', level: 3, index: 0, colors: { 工作: '#000000' }, expected: '#666666' },
    { path: '工作/项目A', level: 2, index: 1, colors: { '工作/项目A': '#123456' }, expected: '#123456' },
    { path: '工作', level: 1, index: 2, colors: {}, expected: '#2ca02c' },
    // Without any own colour the root's chart colour (#ff7f0e at index 11) is lightened.
    { path: '工作/项目A', level: 2, index: 11, colors: {}, expected: '#ff993e' },
  ])(
    '$path (level $level, root $index) in the graph is $expected',
    ({ path, level, index, colors, expected }) => {
      expect(graphNodeColor(path, level, index, colors)).toBe(expected)
    },
  )

  it('a branch whose root has no colour of its own follows the root, lighter at each level', () => {
    const library = ['工作', '学习', '学习/英语', '学习/英语/单词', '学习/数学']
    const graph = tagGraphData(buildTagTree(library), library, {}, '我的标签', '#888888')
    const study = graph.children[1]
    const colours = [study, ...study.children, study.children[0].children[0]].map((n) => [
      n.path,
      n.itemStyle.color,
    ])
    expect(colours).toEqual([
      ['学习', CHART_PALETTE[1]],
      ['学习/英语', lightenTowardWhite(CHART_PALETTE[1], 0.8)],
      ['学习/数学', lightenTowardWhite(CHART_PALETTE[1], 0.8)],
      ['学习/英语/单词', lightenTowardWhite(CHART_PALETTE[1], 0.6)],
    ])
  })
})

describe('record page and soft theme colours', () => {
  it.each([
    { path: '阅读', segments: ['工作', '阅读'], expected: '#ff7f0e' },
    { path: '未知', segments: ['工作'], expected: '#1f77b4' },
    { path: 'h/x', segments: ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'], expected: '#1f77b4' },
  ])('$path in the record views is $expected', ({ path, segments, expected }) => {
    expect(recordTagColor(path, {}, segments)).toBe(expected)
  })

  const soft = ['#000001', '#000002', '#000003', '#000004', '#000005']

  it.each([
    { path: '健康/跑步', theme: 'liquid', expected: '#000004' },
    { path: '工作', theme: 'liquid-night', expected: '#000001' },
    { path: '旅行', theme: 'liquid', expected: soft[segmentHash('旅行') % 5] },
    { path: '健康', theme: 'light', expected: null },
  ])('$path under theme $theme takes $expected', ({ path, theme, expected }) => {
    expect(softTagColor(path, theme, soft)).toBe(expected)
  })

  it.each([
    ['the user colour wins under any theme', { 工作: '#123456' }, 'liquid', '#123456'],
    ['a glass theme gives the soft colour', {}, 'liquid', '#000001'],
    ['other themes keep the record palette', {}, 'ink', recordTagColor('工作', {}, ['工作'])],
  ])('record views: %s', (_, colors, theme, expected) => {
    expect(recordViewTagColor('工作/周报', colors, ['工作'], theme, soft)).toBe(expected)
  })

  it('falls back when a theme colour is missing', () => {
    expect(softTagColor('健康', 'liquid', ['#000001', '', '#000003', '#000004', '#000005'])).toBeNull()
  })

  it('hashes code points as an unsigned 32-bit number', () => {
    expect(segmentHash('ab')).toBe(97 * 31 + 98)
    expect(segmentHash('很长的一级标签名字用来溢出')).toBeGreaterThanOrEqual(0)
    expect(segmentHash('很长的一级标签名字用来溢出')).toBeLessThan(2 ** 32)
  })
})

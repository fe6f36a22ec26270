// @vitest-environment node
import { describe, expect, it } from 'vitest'
import {
  charCount,
  countLibraryLevels,
  deriveRecordTags,
  exceedsRecordTagLimit,
  generateTags,
  isValidNewTagPath,
  normalizeChipPath,
  normalizeLibraryPath,
  recordMainTag,
  recordTagList,
  toHierarchicalTag,
} from './tagRules'

const level20 = '一二三四五六七八九十一二三四五六七八九十'

describe('path normalisation', () => {
  it.each([
    ['工作 / 项目A', '工作/项目A'],
    ['  工作/项目A/开发  ', '工作/项目A/开发'],
    ['工作//项目A/', '工作/项目A'],
    ['/工作', '工作'],
    ['工作/项目A/开发/前端', '工作/项目A/开发'],
    [' / / ', ''],
    ['Work/work', 'Work/work'],
  ])('the library stores %j as %j', (typed, stored) => {
    expect(normalizeLibraryPath(typed)).toBe(stored)
  })

  it.each([
    ['工作/项目A/开发/前端', 4],
    ['工作//项目A', 2],
    ['', 0],
  ])('%j has %i non-empty levels, so the tag page can refuse a fourth', (typed, levels) => {
    expect(countLibraryLevels(typed)).toBe(levels)
  })

  it.each([
    ['#工作/项目A', '工作/项目A'],
    ['＃＃ 学习 ', '学习'],
    ['# 工作 / / A', '工作//A'],
    ['a/b/c/d', 'a/b/c/d'],
    ['#', ''],
  ])('the chip %j is put on a record as %j', (chip, path) => {
    expect(normalizeChipPath(chip)).toBe(path)
  })
})

describe('limits of a new path typed in the record editor', () => {
  it.each([
    ['工作', true],
    ['#工作/项目A/开发', true],
    [`${level20}/${level20}/${level20.slice(0, 18)}`, true], // 60 characters in all
    [`${level20}/${level20}/${level20.slice(0, 19)}`, false], // 61 characters
    [`${level20}一`, false], // a level of 21 characters
    ['工作/项目A/开发/前端', false],
    ['工作//项目A', false],
    ['工作/ /项目A', false],
    ['工作/', false],
    ['', false],
    ['#', false],
    ['##工作', false],
    ['工作#加班', false],
    ['工作＃加班', false],
    ['工作\n加班', false],
    ['工作\r加班', false],
    ['😀'.repeat(20), true], // counted as the user sees them, not as UTF-16 units
  ])('%j is acceptable: %s', (typed, acceptable) => {
    expect(isValidNewTagPath(typed)).toBe(acceptable)
  })

  it('a record carries at most ten tags', () => {
    expect(exceedsRecordTagLimit(10)).toBe(false)
    expect(exceedsRecordTagLimit(11)).toBe(true)
  })

  it('counts characters outside the basic plane once', () => {
    expect(charCount('a😀b')).toBe(3)
  })
})

describe('splitting a path into levels', () => {
  it.each([
    ['工作', { full: '工作', primary: '工作' }],
    ['工作/项目A', { full: '工作/项目A', primary: '工作', secondary: '项目A' }],
    ['工作/项目A/开发', { full: '工作/项目A/开发', primary: '工作', secondary: '项目A', tertiary: '开发' }],
    ['a/b/c/d', { full: 'a/b/c/d', primary: 'a', secondary: 'b', tertiary: 'c/d' }],
  ])('%j', (path, tag) => {
    expect(toHierarchicalTag(path)).toEqual(tag)
  })
})

describe('record tag fields from chosen chips', () => {
  it('names the primaries as tags and every missing level as a new tag', () => {
    expect(deriveRecordTags(['#工作/项目A', '阅读'], ['工作'])).toEqual({
      tags: ['工作', '阅读'],
      hierarchicalTags: [
        { full: '工作/项目A', primary: '工作', secondary: '项目A' },
        { full: '阅读', primary: '阅读' },
      ],
      newTags: ['工作/项目A', '阅读'],
    })
  })

  it('drops empty and repeated chips and compares the library in its stored form', () => {
    expect(
      deriveRecordTags(['工作 / 项目A', '#工作/项目A', '  ', '＃'], ['工作 ', ' 工作 / 项目A ']),
    ).toEqual({
      tags: ['工作'],
      hierarchicalTags: [{ full: '工作/项目A', primary: '工作', secondary: '项目A' }],
      newTags: [],
    })
  })
})

describe('record tag fields from free text', () => {
  it.each([
    [
      'typed tags against an empty library are all new',
      '#工作/项目A #阅读',
      [],
      {
        tags: ['工作', '阅读'],
        hierarchicalTags: [
          { full: '工作/项目A', primary: '工作', secondary: '项目A' },
          { full: '阅读', primary: '阅读' },
        ],
        newTags: ['工作/项目A', '阅读'],
      },
    ],
    [
      'a typed path under a known first level is not new',
      '#工作/项目A 写方案',
      ['工作'],
      {
        tags: ['工作'],
        hierarchicalTags: [{ full: '工作/项目A', primary: '工作', secondary: '项目A' }],
        newTags: [],
      },
    ],
    [
      'without typed tags the library paths named in the text are used',
      '午饭 跑步',
      ['跑步', '游泳'],
      { tags: ['跑步'], hierarchicalTags: [{ full: '跑步', primary: '跑步' }], newTags: [] },
    ],
    [
      'library paths are found whatever their case',
      '读了 rust 的书',
      ['Rust'],
      { tags: ['Rust'], hierarchicalTags: [{ full: 'Rust', primary: 'Rust' }], newTags: [] },
    ],
    [
      'a typed tag keeps only its third level, and a repeated tag counts once',
      '#a/b/c/d #a/b/c/d #a',
      ['x'],
      {
        tags: ['a'],
        hierarchicalTags: [
          { full: 'a/b/c/d', primary: 'a', secondary: 'b', tertiary: 'c' },
          { full: 'a', primary: 'a' },
        ],
        newTags: ['a/b/c/d', 'a'],
      },
    ],
    ['blank text gives nothing', '   ', ['跑步'], { tags: [], hierarchicalTags: [], newTags: [] }],
    ['a bare "#" is no tag', '# 跑步', [], { tags: [], hierarchicalTags: [], newTags: [] }],
  ])('%s', (_name, text, library, expected) => {
    expect(generateTags(text, library)).toEqual(expected)
  })

  it('keeps at most three tags and five entries', () => {
    const result = generateTags('#a #b #c #d #e #f', [])
    expect(result.tags).toEqual(['a', 'b', 'c'])
    expect(result.hierarchicalTags.map((tag) => tag.full)).toEqual(['a', 'b', 'c', 'd', 'e'])
    expect(result.newTags).toEqual(['a', 'b', 'c', 'd', 'e', 'f'])
  })
})

describe('how views read a record’s tags', () => {
  it('lists full paths first and skips plain tags they already cover', () => {
    const record = {
      hierarchicalTags: [{ full: '工作/项目A', primary: '工作' }],
      tags: ['工作', '阅读', '阅读'],
    }
    expect(recordTagList(record)).toEqual(['工作/项目A', '阅读'])
    expect(recordMainTag(record)).toBe('工作')
  })

  it.each([
    [{ hierarchicalTags: [{ full: '学习/英语', primary: '' }] }, '学习'],
    [{ tags: ['健康/跑步'] }, '健康'],
    [{ tags: [], hierarchicalTags: null }, null],
  ])('the main tag of %j is %j', (record, mainTag) => {
    expect(recordMainTag(record)).toBe(mainTag)
  })
})

// @vitest-environment node
import { describe, expect, it } from 'vitest'
import {
  isCreatable,
  isUnknownText,
  missingParents,
  orderByColourAndName,
  pickerLibrary,
  tagLevel,
  toggleTag,
} from './tagPicker'

describe('the tag picker', () => {
  it('unites its sources in order without repeats or archived tags', () => {
    expect(
      pickerLibrary({
        loaded: ['工作', '学习'],
        customTags: ['学习', '生活'],
        frequent: ['运动'],
        recent: ['工作'],
        chosen: ['新/路径'],
        archived: ['生活'],
      }),
    ).toEqual(['工作', '学习', '运动', '新/路径'])
  })

  it.each([
    ['学习', 1, []],
    ['学习/英语', 2, ['学习']],
    ['a/b/c/d', 3, ['a', 'a/b', 'a/b/c']],
  ])('%s is level %i and needs the parents %j', (path, level, parents) => {
    expect(tagLevel(path)).toBe(level)
    expect(missingParents(path, [])).toEqual(parents)
  })

  it('offers creation only for a text no library tag equals, ignoring case', () => {
    expect(isCreatable('work', ['Work'])).toBe(false)
    expect(isCreatable('wor', ['Work'])).toBe(true)
    expect(isUnknownText('wor', ['Work'])).toBe(false)
    expect(missingParents('工作/周报', ['工作'])).toEqual([])
  })

  it('refuses an eleventh tag and orders the library by colour, then name', () => {
    const ten = Array.from({ length: 10 }, (_, i) => `t${i}`)
    expect(toggleTag(ten, 'new')).toBeNull()
    expect(toggleTag(ten, 't3')).toHaveLength(9)
    expect(orderByColourAndName(['b', 'a', 'c'], { c: '#111111' })).toEqual(['a', 'b', 'c'])
  })
})

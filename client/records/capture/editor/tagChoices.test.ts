import { describe, expect, it } from 'vitest'
import { tagChoices } from './tagChoices'

const base = {
  library: ['工作', '工作/周报', '学习/英语', '旧项目'],
  archived: ['旧项目'],
  frequent: ['学习/英语', '旧项目', '运动'],
  recent: ['旧项目', '工作'],
  query: '',
}

describe('tag selector lists', () => {
  it('never offers an archived tag, in any list', () => {
    const lists = tagChoices(base)
    expect(lists.frequent).toEqual(['学习/英语', '运动'])
    expect(lists.recent).toEqual(['工作'])
    expect(lists.library).toEqual(['工作', '工作/周报', '学习/英语'])
  })

  it.each([
    ['part of a path', '周报', ['工作/周报']],
    ['another case and a leading #', '#工作', ['工作', '工作/周报']],
    ['an archived name', '旧', []],
    ['nothing matching', 'xyz', []],
  ])('searches the library by %s', (_name, query, expected) => {
    expect(tagChoices({ ...base, query }).library).toEqual(expected)
  })

  it('tells an empty library from a search without matches', () => {
    expect(tagChoices({ ...base, library: ['旧项目'] }).hasLibrary).toBe(false)
    expect(tagChoices({ ...base, query: 'xyz' }).hasLibrary).toBe(true)
  })
})

// @vitest-environment node
import { describe, expect, it } from 'vitest'
import type { Todo } from '../types'
import { cardSubtasks, linkParts } from './boardCard'

describe('a board card description', () => {
  it.each([
    ['plain text', '只是文字', [{ text: '只是文字' }]],
    ['empty', '   ', []],
    [
      'an address inside text, its full stop left out',
      '看 https://example.com/a?b=1. 再说',
      [
        { text: '看 ' },
        { text: 'https://example.com/a?b=1', href: 'https://example.com/a?b=1' },
        { text: '. 再说' },
      ],
    ],
    [
      'Chinese punctuation after an address',
      '资料：http://example.org/doc。',
      [
        { text: '资料：' },
        { text: 'http://example.org/doc', href: 'http://example.org/doc' },
        { text: '。' },
      ],
    ],
    [
      'Chinese text right after an address',
      '清单 https://example.com/list。别点，或https://example.com/b（备用）',
      [
        { text: '清单 ' },
        { text: 'https://example.com/list', href: 'https://example.com/list' },
        { text: '。别点，或' },
        { text: 'https://example.com/b', href: 'https://example.com/b' },
        { text: '（备用）' },
      ],
    ],
    [
      'a script address stays text',
      'javascript:alert(1) 和 data:text/html,<b>x</b>',
      [{ text: 'javascript:alert(1) 和 data:text/html,<b>x</b>' }],
    ],
    [
      'an address glued to a word or another scheme stays text',
      'xhttps://evil.example 与 ftp://files.example',
      [{ text: 'xhttps://evil.example 与 ftp://files.example' }],
    ],
    [
      'markup stops an address and is kept as text',
      '<a href="https://x.example/">y</a>',
      [
        { text: '<a href="' },
        { text: 'https://x.example/', href: 'https://x.example/' },
        { text: '">y</a>' },
      ],
    ],
    ['an address without a host stays text', 'https:// 空', [{ text: 'https:// 空' }]],
  ])('%s', (_, description, parts) => {
    expect(linkParts(description)).toEqual(parts)
  })
})

describe('a board card subtask list', () => {
  const todo = (id: number, fields: Partial<Todo> = {}): Todo => ({
    id,
    title: `t${id}`,
    status: 'pending',
    ...fields,
  })

  it('lists subtasks at every depth in order and counts the completed ones', () => {
    const card = todo(1, {
      children: [
        todo(2, { status: 'completed', children: [todo(4, { status: 'in-progress' })] }),
        todo(3, { children: [todo(5, { status: 'completed', children: [todo(6)] })] }),
      ],
    })
    const { rows, done } = cardSubtasks(card)
    expect(rows.map((row) => [row.todo.id, row.depth, row.status])).toEqual([
      [2, 0, 'completed'],
      [4, 1, 'in-progress'],
      [3, 0, 'pending'],
      [5, 1, 'completed'],
      [6, 2, 'pending'],
    ])
    expect(done).toBe(2)
  })

  it('stops at a todo met twice instead of looping', () => {
    const loop = todo(2)
    loop.children = [loop, todo(1)]
    expect(cardSubtasks(todo(1, { children: [loop] })).rows.map((row) => row.todo.id)).toEqual([2])
  })
})

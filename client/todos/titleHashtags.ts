import type { TodoDraft } from './types'

export const TODO_MAX_TAGS = 10

const HASHTAG = /[#＃]([^\s#＃，,。；;！!？?]+)/g

/**
 * Moves "#tag" words of a new todo's title into its tags. A title that would be left empty is
 * sent unchanged, so a todo written only as "#工作" keeps its words.
 */
export function normaliseTitleHashtags<T extends TodoDraft>(todo: T): T & Pick<TodoDraft, 'tags' | 'tag'> {
  const tags: string[] = [...(Array.isArray(todo.tags) ? todo.tags : [])]
  if (todo.tag) tags.push(todo.tag)
  const title = String(todo.title ?? '')
    .replace(HASHTAG, (_whole, name: string) => {
      tags.push(name)
      return ''
    })
    .replace(/\s+/g, ' ')
    .trim()
  if (!title || tags.length === 0) return todo
  const unique = [...new Set(tags)].slice(0, TODO_MAX_TAGS)
  return { ...todo, title, tags: unique, tag: unique[0] }
}

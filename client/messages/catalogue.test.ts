// @vitest-environment node
import { baseCompile } from '@intlify/message-compiler'
import { describe, expect, it } from 'vitest'
import { FIRST_AREAS } from './firstAreas'
import { leafKeys } from './merge'
import type { MessageTree } from './types'
import zhCN from './zh-CN/index'
import zhTW from './zh-TW/index'
import en from './en/index'
import ja from './ja/index'
import es from './es/index'
import ko from './ko/index'

// Every area file of every language, so each area developer's keys are checked too.
const areaFiles = import.meta.glob<MessageTree>(['./*/*.ts', '!./*/index.ts', '!./*/*.test.ts'], {
  eager: true,
  import: 'default',
})

const catalogues: Record<string, MessageTree> = { 'zh-TW': zhTW, en, ja, es, ko }

function textAt(tree: MessageTree, key: string): string | undefined {
  let node: string | MessageTree | undefined = tree
  for (const part of key.split('.')) {
    if (typeof node !== 'object') return undefined
    node = node[part]
  }
  return typeof node === 'string' ? node : undefined
}

/** The names used anywhere in a text; plural forms ("a | b") may each repeat them. */
function placeholders(text: string): string[] {
  return [...new Set([...text.matchAll(/\{\s*([A-Za-z_][\w]*)\s*\}/g)].map((match) => match[1]))].sort()
}

const zhKeys = leafKeys(zhCN)

describe('message catalogues', () => {
  it('has area files for every language', () => {
    const languages = new Set(Object.keys(areaFiles).map((path) => path.split('/')[1]))
    expect([...languages].sort()).toEqual(['en', 'es', 'ja', 'ko', 'zh-CN', 'zh-TW'])
  })

  it.each(Object.keys(catalogues))('%s carries every key of zh-CN', (language) => {
    const missing = zhKeys.filter((key) => textAt(catalogues[language], key) === undefined)
    expect(missing).toEqual([])
  })

  // The sign-in page shows before the other areas' texts come: a text that another language keeps
  // in a later area file would show as its key there.
  it.each(Object.keys(catalogues))('%s keeps the first-load texts in the first-load files', (language) => {
    const firstKeys = (folder: string) =>
      new Set(
        Object.entries(areaFiles)
          .filter(([path]) => {
            const [, pathFolder, file] = path.split('/')
            return pathFolder === folder && FIRST_AREAS.includes(file.replace(/\.ts$/, ''))
          })
          .flatMap(([, tree]) => leafKeys(tree)),
      )
    const kept = firstKeys(language)
    expect([...firstKeys('zh-CN')].filter((key) => !kept.has(key))).toEqual([])
  })

  it.each(Object.keys(catalogues))('%s uses the same named placeholders as zh-CN', (language) => {
    const mismatched = zhKeys.filter((key) => {
      const text = textAt(catalogues[language], key)
      return text !== undefined && placeholders(text).join() !== placeholders(textAt(zhCN, key)!).join()
    })
    expect(mismatched).toEqual([])
  })

  it('no key is defined by two area files of one language', () => {
    const owners = new Map<string, string>()
    const clashes: string[] = []
    for (const [path, tree] of Object.entries(areaFiles)) {
      const language = path.split('/')[1]
      for (const key of leafKeys(tree)) {
        const id = `${language}:${key}`
        const owner = owners.get(id)
        if (owner) clashes.push(`${id} in ${owner} and ${path}`)
        else owners.set(id, path)
      }
    }
    expect(clashes).toEqual([])
  })

  it('every text is valid message syntax (a literal @ or | must be written as {"{\'@\'}"})', () => {
    const broken: string[] = []
    for (const [path, tree] of Object.entries(areaFiles)) {
      for (const key of leafKeys(tree)) {
        const text = textAt(tree, key)!
        baseCompile(text, { onError: () => broken.push(`${path} ${key}`), jit: true })
        if (/(^|[^{'])@[.:a-zA-Z]/.test(text) && !text.includes("{'@'}"))
          broken.push(`${path} ${key} (linked @)`)
      }
    }
    expect(broken).toEqual([])
  })
})

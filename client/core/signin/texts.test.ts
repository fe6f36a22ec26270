// @vitest-environment node
import { describe, expect, it } from 'vitest'
import type { MessageTree } from '@/messages/types'
import zhCN from '@/messages/zh-CN/index'
import zhTW from '@/messages/zh-TW/index'
import en from '@/messages/en/index'
import ja from '@/messages/ja/index'
import es from '@/messages/es/index'
import ko from '@/messages/ko/index'

// The screens also use texts that other areas' files define; a key removed there must fail here.
const sources = import.meta.glob<string>(['./**/*.ts', './**/*.vue', '!./**/*.test.ts'], {
  query: '?raw',
  import: 'default',
  eager: true,
})

const KEY =
  /['`]((?:auth|auth1013|interface202610|verifyEmailPage|landing1013|signin|app)\.[A-Za-z0-9_.]+?)(\$\{index\})?['`]/g

function usedKeys(): string[] {
  const keys = new Set<string>()
  for (const text of Object.values(sources)) {
    for (const [, key, indexed] of text.matchAll(KEY)) {
      if (indexed) for (const n of [1, 2, 3]) keys.add(`${key}${n}`)
      else keys.add(key)
    }
  }
  return [...keys].sort()
}

function textAt(tree: MessageTree, key: string): unknown {
  return key.split('.').reduce<unknown>((node, part) => (node as MessageTree | undefined)?.[part], tree)
}

describe('texts of the sign-in screens', () => {
  const keys = usedKeys()

  it('finds the keys it checks', () => {
    expect(keys).toContain('auth.enter6DigitCode')
    expect(keys).toContain('auth.setPasswordBenefit3')
  })

  it.each(Object.entries({ 'zh-CN': zhCN, 'zh-TW': zhTW, en, ja, es, ko }))(
    '%s has every text they use',
    (_, tree) => {
      expect(keys.filter((key) => typeof textAt(tree, key) !== 'string')).toEqual([])
    },
  )
})

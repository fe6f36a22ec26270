import { inject, provide, type InjectionKey } from 'vue'
import type { TagActions } from './useTagActions'
import type { TagPage } from './useTagPage'

export interface TagPageContext {
  page: TagPage
  actions: TagActions
}

const KEY: InjectionKey<TagPageContext> = Symbol('tag-page')

export function provideTagPage(context: TagPageContext): void {
  provide(KEY, context)
}

/** The page's state and actions, for the page's own components. */
export function useTagPageContext(): TagPageContext {
  const context = inject(KEY)
  if (!context) throw new Error('tag page components must be used inside the tag page')
  return context
}

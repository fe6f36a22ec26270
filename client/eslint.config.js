import js from '@eslint/js'
import pluginVue from 'eslint-plugin-vue'
import tseslint from 'typescript-eslint'

// Areas lean one way (client/core/README.md): an area imports only the areas below it. The frame
// (App.vue, main.ts and the wiring files beside them) composes any area; test files may mount the
// frame's wiring as the frame does, but never reach into a higher area directly.
const LAYERS = [
  ['core', 'desktop'],
  ['tags'],
  ['exports'],
  ['records'],
  ['todos'],
  ['focus', 'diary', 'inbox', 'growth', 'community', 'widget', 'ownData'],
  ['analytics'],
]
const AREAS = LAYERS.flat()

function importsAbove(area) {
  const rank = LAYERS.findIndex((layer) => layer.includes(area))
  return AREAS.filter((other) => {
    const otherRank = LAYERS.findIndex((layer) => layer.includes(other))
    // Areas of one layer do not import each other either; the base's two parts may.
    return otherRank > rank || (otherRank === rank && other !== area && rank > 0)
  })
}

function layering(area, { frameAllowed }) {
  const above = importsAbove(area)
  const patterns = [
    {
      regex: `^@/(${above.join('|')})(/|$)`,
      message: `${area}/ imports only the areas below it; take a higher one through props, a slot or an injected interface.`,
    },
  ]
  if (!frameAllowed) {
    patterns.push({
      regex: `^@/(App\\.vue|main|assistantWriters|areaLinks|recordLinks)$`,
      message: 'Only the frame composes areas; an area never imports it.',
    })
  }
  return { patterns }
}

// `import()` is not an import declaration, so the same paths are also refused as expressions.
function lateLayering(area) {
  return {
    selector: `ImportExpression[source.value=/^@\\u002F(${importsAbove(area).join('|')})(\\u002F|$)/]`,
    message: `${area}/ imports only the areas below it; take a higher one through props, a slot or an injected interface.`,
  }
}

const layeringRules = AREAS.flatMap((area) => [
  {
    files: [`${area}/**/*.{ts,vue}`],
    ignores: [`${area}/**/*.test.ts`, `${area}/**/testService.ts`],
    rules: {
      'no-restricted-imports': ['error', layering(area, { frameAllowed: false })],
      'no-restricted-syntax': ['error', lateLayering(area)],
    },
  },
  {
    files: [`${area}/**/*.test.ts`, `${area}/**/testService.ts`],
    rules: {
      'no-restricted-imports': ['error', layering(area, { frameAllowed: true })],
      'no-restricted-syntax': ['error', lateLayering(area)],
    },
  },
])

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**', 'coverage/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  ...pluginVue.configs['flat/recommended'],
  // Formatting belongs to Prettier alone.
  pluginVue.configs['no-layout-rules'],
  {
    files: ['**/*.vue'],
    languageOptions: { parserOptions: { parser: tseslint.parser } },
  },
  {
    rules: {
      // TypeScript reports unknown names itself, also inside .vue files.
      'no-undef': 'off',
      '@typescript-eslint/no-explicit-any': 'error',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
      '@typescript-eslint/consistent-type-imports': 'error',
      'vue/multi-word-component-names': 'off',
      'vue/no-v-html': 'error',
    },
  },
  ...layeringRules,
  {
    files: ['**/*.test.ts', '**/testService.ts'],
    ignores: ['testing/**'],
    rules: {
      // Its one-second default is shorter than a busy machine needs; `until` waits as long as the test may.
      'no-restricted-properties': [
        'error',
        { object: 'vi', property: 'waitFor', message: "Use `until` from '@/testing/until'." },
      ],
    },
  },
)

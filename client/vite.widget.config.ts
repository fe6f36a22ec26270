import { fileURLToPath, URL } from 'node:url'
import { defineConfig } from 'vite'
import clientConfig from './vite.config.ts'

// The desktop widget page as its own bundle: only Vue and the widget's modules, nothing of the web
// client's framework chunk. Built after the client into the same output folder.
export default defineConfig({
  ...clientConfig,
  define: {
    ...clientConfig.define,
    // The widget is written with the Composition API alone.
    __VUE_OPTIONS_API__: 'false',
    __VUE_PROD_DEVTOOLS__: 'false',
    __VUE_PROD_HYDRATION_MISMATCH_DETAILS__: 'false',
  },
  build: {
    target: 'es2022',
    outDir: 'dist',
    emptyOutDir: false,
    rolldownOptions: {
      input: { widget: fileURLToPath(new URL('./desktop-widget.html', import.meta.url)) },
      output: {
        entryFileNames: 'assets/widget-[hash].js',
        chunkFileNames: 'assets/widget-part-[hash].js',
        assetFileNames: 'assets/widget-[hash][extname]',
      },
    },
  },
})

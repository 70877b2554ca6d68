// Appended to manuscript.js: loaded as a Web Worker, the module converts the
// documents the page posts to it, one message each:
//   {id, bytes, name, format, codePage, modified}
// and answers {id, progress: [done, total]} while reading, then
// {id, result: {ok, output, messages}} (output's buffer transferred).
// The first message it sends is {ready: true, codePages} or {failed}.
if (typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope &&
    typeof document === 'undefined' && !self.ManuscriptConverterNoWorker) {
  ManuscriptConverter().then((converter) => {
    self.onmessage = (event) => {
      const {id, bytes, name, format, codePage, modified} = event.data;
      const progress = (done, total) => self.postMessage({id, progress: [done, total]});
      const result = converter.convert(bytes, {name, format, codePage, modified, progress});
      self.postMessage({id, result}, [result.output.buffer]);
    };
    self.postMessage({ready: true, codePages: converter.codePages()});
  }, (error) => self.postMessage({failed: String(error)}));
}
